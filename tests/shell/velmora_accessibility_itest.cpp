// Velmora on a real X server, read the way a screen reader reads it: through
// AT-SPI, on the accessibility bus that the test's private session bus starts
// (at-spi2-core's bus launcher). Each item of the default strip is found by its
// role and its name, in English and in German.
#include "tests/shell/velmora_itest_support.h"
#include "tests/support/VEPrivateHome.h"
#include "tests/support/VEXSession.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

using namespace velmora_itest;

namespace {

const std::string kVelmora = VELMORA_BUNDLE_DIR "/Velmora";
const std::string kTreeScript = VELMORA_SOURCE_DIR "/tests/shell/atspi_tree.py";

// One object of the tree: its role and name as AT-SPI names them, its
// description, and its value interface's numbers when it has one.
struct Node {
    QString role;
    QString name;
    QString description;
    QStringList value; // current, minimum, maximum
};

std::vector<Node> readTree(const VEXSession& session)
{
    std::vector<Node> nodes;
    const QString text = QString::fromStdString(session.output("/usr/bin/python3 " + kTreeScript + " Velmora 2>/dev/null"));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 4)
            continue;
        nodes.push_back({fields[1], fields[2], fields[3], fields.mid(4)});
    }
    return nodes;
}

const Node* find(const std::vector<Node>& nodes, const QString& role, const QString& name)
{
    for (const Node& node : nodes)
        if (node.role == role && node.name == name)
            return &node;
    return nullptr;
}

struct Expected {
    const char* role;
    const char* name;
};

struct Language {
    const char* lang;
    std::vector<Expected> items;
};

} // namespace

TEST(VelmoraAccessibility, EveryItemOfTheDefaultStripIsFoundByRoleAndName)
{
    const Language languages[] = {
        {"C.UTF-8",
         {{"push button", "Velmora Preferences"},
          {"push button", "Application Switcher"},
          {"separator", "Separator Item"},
          {"text", "Quick Launcher"},
          {"push button", "Auto-Hide Button"},
          {"slider", "Sound Volume"},
          {"label", "Clock"}}},
        {"de_DE.UTF-8",
         {{"push button", "Velmora-Einstellungen"},
          {"push button", "Programmumschalter"},
          {"separator", "Trennlinie"},
          {"text", "Schnellstarter"},
          {"push button", "Knopf zum Ausblenden"},
          {"slider", "Lautstärke"},
          {"label", "Uhr"}}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.lang);
        VEPrivateHome home(VEPrivateHome::Variable::ConfigHome | VEPrivateHome::Variable::RuntimeDir);
        home.writeSettings("{\"FirstRun\": 3}");
        VEXSession& x = VEXSession::current();
        const pid_t pid = x.startClient({"env", "-u", "LANGUAGE", "-u", "LC_ALL", "-u", "LC_MESSAGES",
                                         "LANG=" + std::string(language.lang), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                         kVelmora});
        ASSERT_GT(pid, 0);

        // The strip's items reach the accessibility bus once the strip is shown.
        const QString clockName = QString::fromUtf8(language.items.back().name);
        std::vector<Node> tree;
        const bool found = VEXSession::waitUntil(
            [&] {
                tree = readTree(x);
                return find(tree, QStringLiteral("label"), clockName) != nullptr;
            },
            60);
        QStringList dump;
        for (const Node& node : tree)
            dump << node.role + QLatin1Char('/') + node.name + QLatin1Char('/') + node.description;
        ASSERT_TRUE(found) << dump.join(QLatin1Char('\n')).toStdString();

        for (const Expected& item : language.items)
            EXPECT_NE(find(tree, QString::fromUtf8(item.role), QString::fromUtf8(item.name)), nullptr)
                << item.role << " " << item.name << "\n"
                << dump.join(QLatin1Char('\n')).toStdString();

        // The values: the clock's text, the volume in percent from 0 to 100.
        const Node* clock = find(tree, QStringLiteral("label"), clockName);
        ASSERT_NE(clock, nullptr);
        EXPECT_TRUE(clock->description.contains(QRegularExpression(QStringLiteral("\\d")))) << clock->description.toStdString();
        const Node* volume = find(tree, QStringLiteral("slider"), QString::fromUtf8(language.items[5].name));
        ASSERT_NE(volume, nullptr);
        ASSERT_EQ(volume->value.size(), 3);
        EXPECT_EQ(volume->value[1], QStringLiteral("0"));
        EXPECT_EQ(volume->value[2], QStringLiteral("100"));
        // The preferences button's picture-only button has a name of its own.
        int named = 0;
        for (const Node& node : tree)
            named += node.role == QLatin1String("push button") && node.name == QString::fromUtf8(language.items[0].name);
        EXPECT_GE(named, 2);

        VEXSession::stopProcess(pid);
        EXPECT_TRUE(VEXSession::waitUntil([&] { return x.visibleWindows("--class Velmora").empty(); }));
    }
}
