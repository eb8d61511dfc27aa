#include "menus/VEFolderListMetrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// What a menu's frame takes of the screen's height.
int menuChromeHeight(const QMenu* menu)
{
    const QStyle* style = menu->style();
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) +
                      style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, menu);
    const QMargins margins = menu->contentsMargins();
    return 2 * frame + margins.top() + margins.bottom();
}

// How many titles are measured whole when the widest is looked for.
constexpr std::ptrdiff_t kWholeTitleMeasures = 32;

// The widths of many titles. Shaping every whole title would cost most of an
// opening; a title of Latin characters (space to the last Latin block, before
// the combining marks) is instead taken as the sum of its characters'
// advances, each measured once. Kerning and ligatures change such text by a
// few pixels, mostly narrowing it. Any other title is measured whole.
class TitleWidths {
public:
    explicit TitleWidths(const QFont& font) : mMetrics(font) { mAdvances.fill(-1); }

    qreal width(const QString& title)
    {
        qreal sum = 0;
        for (const QChar c : title) {
            const char16_t code = c.unicode();
            if (code < kFirst || code >= kEnd)
                return mMetrics.horizontalAdvance(title);
            qreal& advance = mAdvances[code - kFirst];
            if (advance < 0)
                advance = mMetrics.horizontalAdvance(c);
            sum += advance;
        }
        return sum;
    }
    qreal exactWidth(const QString& title) const { return mMetrics.horizontalAdvance(title); }

private:
    static constexpr char16_t kFirst = 0x20;
    static constexpr char16_t kEnd = 0x300;
    QFontMetricsF mMetrics;
    std::array<qreal, kEnd - kFirst> mAdvances;
};

} // namespace

namespace VEFolderListMetrics {

int iconSide(const QMenu* menu)
{
    // Its style sheet (large icons) counts once the menu is polished.
    menu->ensurePolished();
    return menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu);
}

QSize entrySize(const QMenu* menu, int textWidth, bool submenu)
{
    QStyleOptionMenuItem option;
    option.initFrom(menu);
    option.font = menu->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.menuItemType = submenu ? QStyleOptionMenuItem::SubMenu : QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    const int side = iconSide(menu);
    option.maxIconWidth = side + 4;
    option.text = QStringLiteral("X");
    // The style makes room for an entry's icon only when there is one.
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    option.icon = QIcon(icon);
    const int height = std::max(option.fontMetrics.height(), side);
    return menu->style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(textWidth, height), menu);
}

int rowsThatFit(const QMenu* menu)
{
    if (!menu)
        return 0;
    const int rowHeight = std::max(1, entrySize(menu, 10, false).height());
    return std::max(1, (availableGeometry(menu).height() - menuChromeHeight(menu)) / rowHeight);
}

QRect availableGeometry(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

qreal widestTitleWidth(const QFont& font, qsizetype count, const std::function<const QString&(qsizetype)>& titleAt)
{
    // The titles that measure widest by their characters are measured whole,
    // and the widest of those counts.
    TitleWidths widths(font);
    std::vector<std::pair<qreal, qsizetype>> estimates;
    estimates.reserve(static_cast<size_t>(count));
    for (qsizetype row = 0; row < count; ++row)
        estimates.emplace_back(widths.width(titleAt(row)), row);
    const auto candidates = std::min<std::ptrdiff_t>(kWholeTitleMeasures, std::ssize(estimates));
    std::nth_element(estimates.begin(), estimates.begin() + std::max<std::ptrdiff_t>(0, candidates - 1), estimates.end(),
                     std::greater<>());
    qreal widestWidth = 0;
    for (std::ptrdiff_t i = 0; i < candidates; ++i)
        widestWidth = std::max(widestWidth, widths.exactWidth(titleAt(estimates[static_cast<size_t>(i)].second)));
    return widestWidth;
}

QPoint submenuPosition(const QMenu* host, const QMenu* submenu, const QPoint& rowTop, const QRect& screen)
{
    const QSize size = submenu->sizeHint();
    const QStyle* style = submenu->style();
    const int overlap = host->style()->pixelMetric(QStyle::PM_SubMenuOverlap, nullptr, host);
    const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, submenu) +
                      style->pixelMetric(QStyle::PM_MenuVMargin, nullptr, submenu) + submenu->contentsMargins().top();
    const QPoint hostTopLeft = host->mapToGlobal(QPoint(0, 0));
    // Beside the row on the right, or on the left where the right has no room.
    int x = hostTopLeft.x() + host->width() + overlap;
    if (x + size.width() > screen.right() + 1)
        x = std::max(screen.left(), hostTopLeft.x() - size.width() - overlap);
    int y = rowTop.y() - frame;
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - size.height()));
    return QPoint(x, y);
}

} // namespace VEFolderListMetrics
