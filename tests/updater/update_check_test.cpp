// The update check's decisions (which feed asks, which URLs open) and its
// alert: exact texts, the three answers, the skipped version.
#include "platform/fake/VEFakePlatform.h"
#include "platform/fake/VEFakeProcesses.h"
#include "services/VEUpdateServer.h"
#include "services/VEUserDefaults.h"
#include "shell/VEAppController.h"
#include "shell/VEUpdateCheck.h"
#include "tests/support/VETestEnvironment.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

VEPlistValue feedWith(VEPlistDictionary entry)
{
    return VEPlistValue(VEPlistDictionary{{QStringLiteral("Velmora"), VEPlistValue(std::move(entry))},
                                          {QStringLiteral("Other"), VEPlistValue(VEPlistDictionary{})}});
}

VEPlistDictionary entry(const char* version, const char* link = "https://example.org/velmora/",
                        const char* download = nullptr)
{
    VEPlistDictionary e{{QStringLiteral("Version"), VEPlistValue(version)}, {QStringLiteral("Link"), VEPlistValue(link)}};
    if (download)
        e[QStringLiteral("Download")] = VEPlistValue(download);
    return e;
}

TEST(UpdateFeed, AsksOnlyForAVersionNeitherCurrentNorSkipped)
{
    const std::optional<QString> none;
    const struct {
        const char* name;
        std::optional<VEPlistValue> feed;
        std::optional<QString> skipped;
        bool asks;
    } cases[] = {
        {"newer version", feedWith(entry("3.1")), none, true},
        {"current 3.03", feedWith(entry("3.03")), none, false},
        {"current 3.04", feedWith(entry("3.04")), none, false},
        {"the build's own version", feedWith(entry("3.0.5")), none, false},
        {"near the build's version", feedWith(entry("3.0.5.1")), none, true},
        {"older but not current", feedWith(entry("2.9")), none, true},
        {"exact strings only", feedWith(entry("3.04 ")), none, true},
        {"skipped", feedWith(entry("3.1")), QStringLiteral("3.1"), false},
        {"another version than the skipped one", feedWith(entry("3.2")), QStringLiteral("3.1"), true},
        {"no feed", std::nullopt, none, false},
        {"root not a dictionary", VEPlistValue(VEPlistArray{feedWith(entry("3.1"))}), none, false},
        {"no entry", VEPlistValue(VEPlistDictionary{}), none, false},
        {"entry not a dictionary",
         VEPlistValue(VEPlistDictionary{{QStringLiteral("Velmora"), VEPlistValue("3.1")}}), none, false},
        {"no version", feedWith(VEPlistDictionary{{QStringLiteral("Link"), VEPlistValue("https://e.org")}}), none, false},
        {"version not a string", feedWith(VEPlistDictionary{{QStringLiteral("Version"), VEPlistValue(3.1)}}), none, false},
        {"no link still asks", feedWith(VEPlistDictionary{{QStringLiteral("Version"), VEPlistValue("4")}}), none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto offered = VEUpdateCheck::entryToOffer(c.feed, c.skipped);
        EXPECT_EQ(offered.has_value(), c.asks);
        if (offered) {
            EXPECT_EQ(*offered, *(*c.feed)[QStringLiteral("Velmora")].dictionaryValue());
        }
    }
}

TEST(UpdateFeed, OpensOnlyWebURLsLinkFirst)
{
    const struct {
        const char* link;
        const char* download;
        QStringList opened;
    } cases[] = {
        {"https://e.org/velmora/", "https://e.org/Velmora.tar.gz",
         {QStringLiteral("https://e.org/velmora/"), QStringLiteral("https://e.org/Velmora.tar.gz")}},
        {"http://e.org/page", nullptr, {QStringLiteral("http://e.org/page")}},
        {"file:///etc/passwd", "https://e.org/d", {QStringLiteral("https://e.org/d")}},
        {"https://e.org/page", "velmora-custom:run", {QStringLiteral("https://e.org/page")}},
        {"javascript:alert(1)", "ftp://e.org/file", {}},
        {"not a url at all", "https://", {}},
        {"https://e.org/a b", "HTTPS://E.ORG/X", {QStringLiteral("https://e.org/X")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        QStringList opened;
        for (const QUrl& url : VEUpdateCheck::urlsToOpen(entry("3.1", c.link, c.download)))
            opened.append(url.toString());
        EXPECT_EQ(opened, c.opened);
    }
    // A value of another type is not opened.
    VEPlistDictionary numbers{{QStringLiteral("Link"), VEPlistValue(1)}, {QStringLiteral("Download"), VEPlistValue(true)}};
    EXPECT_TRUE(VEUpdateCheck::urlsToOpen(numbers).isEmpty());
}

// Answers the next alert with the button of the given title, after recording
// its texts.
struct AlertAnswerer {
    QString title, text, informativeText;
    QStringList buttons;
    QString defaultButton, escapeButton;
    bool seen = false;

    explicit AlertAnswerer(const QString& answer)
    {
        auto* timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->windowTitle();
            text = box->text();
            informativeText = box->informativeText();
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            escapeButton = box->escapeButton() ? box->escapeButton()->text() : QString();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    button->click();
            timer->deleteLater();
        });
        timer->start();
    }
};

class UpdateAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VETestEnvironment::resetPreferences();
        fakePlatform().processes->mOpenedURLs.clear();
    }
    QStringList opened() const
    {
        QStringList urls;
        for (const QUrl& url : fakePlatform().processes->mOpenedURLs)
            urls.append(url.toString());
        return urls;
    }
    VEAppController mController;
};

TEST_F(UpdateAlertTest, ShowsExactTextsAndUpdateNowOpensLinkThenDownload)
{
    AlertAnswerer answerer(QStringLiteral("Update Now"));
    mController.showUpdateAlert(entry("3.1", "https://e.org/velmora/", "https://e.org/Velmora-3.1.tar.gz"));
    ASSERT_TRUE(answerer.seen);
    EXPECT_EQ(answerer.text, QStringLiteral("Velmora now has even more features!"));
    EXPECT_EQ(answerer.informativeText,
              QStringLiteral("A newer version of Velmora 3 is available. Would you like to download this free update now?"));
    QStringList buttons = answerer.buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Later"), QStringLiteral("Skip this Version"), QStringLiteral("Update Now")}));
    EXPECT_EQ(answerer.defaultButton, QStringLiteral("Update Now"));
    EXPECT_EQ(answerer.escapeButton, QStringLiteral("Later"));
    EXPECT_EQ(opened(), (QStringList{QStringLiteral("https://e.org/velmora/"), QStringLiteral("https://e.org/Velmora-3.1.tar.gz")}));
    EXPECT_FALSE(VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("SkipVersion")));
}

TEST_F(UpdateAlertTest, SkipStoresTheVersionAndLaterStoresNothing)
{
    {
        AlertAnswerer answerer(QStringLiteral("Later"));
        mController.showUpdateAlert(entry("3.1"));
        ASSERT_TRUE(answerer.seen);
    }
    EXPECT_FALSE(VEUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("SkipVersion")).isString());
    EXPECT_TRUE(opened().isEmpty());
    {
        AlertAnswerer answerer(QStringLiteral("Skip this Version"));
        mController.showUpdateAlert(entry("3.1"));
        ASSERT_TRUE(answerer.seen);
    }
    EXPECT_EQ(VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("SkipVersion")), QStringLiteral("3.1"));
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_FALSE(VEUpdateCheck::entryToOffer(feedWith(entry("3.1")),
                                             VEUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("SkipVersion"))));
}

TEST_F(UpdateAlertTest, FirstRunDoesNotCheckLaterRunsDo)
{
    mController.prepareToStart();
    mController.startVelmora();
    EXPECT_EQ(mController.updateCheck(), nullptr);
    VEAppController second;
    second.startVelmora();
    ASSERT_NE(second.updateCheck(), nullptr);
    // The built-in server is out of reach in tests: the check ends asking nothing.
    EXPECT_TRUE(second.updateCheck()->waitForFinished(5000));
}

TEST_F(UpdateAlertTest, TheCheckRunsOnlyWhileItsSwitchIsOn)
{
    const struct {
        const char* what;
        VEPlistValue stored;
        bool checks;
    } cases[] = {
        {"missing", VEPlistValue(), true},
        {"on", VEPlistValue(true), true},
        {"off", VEPlistValue(false), false},
        {"not a boolean", VEPlistValue(QStringLiteral("NO")), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VETestEnvironment::resetPreferences();
        VEUserDefaults::standardUserDefaults().setIntegerForKey(3, QStringLiteral("FirstRun"));
        VEUserDefaults::standardUserDefaults().setObjectForKey(c.stored, QStringLiteral("CheckForUpdates"));
        EXPECT_EQ(VEUpdateServer::checksForUpdates(), c.checks);
        VEAppController controller;
        controller.startVelmora();
        EXPECT_EQ(controller.updateCheck() != nullptr, c.checks);
        if (controller.updateCheck()) {
            EXPECT_TRUE(controller.updateCheck()->waitForFinished(5000));
        }
    }
}

} // namespace
