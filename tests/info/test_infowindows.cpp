#include "infocommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "fonts.h"
#include "twips.h"
#include "versioninfo.h"
#include "aboutbox.h"
#include "aboutlabels.h"
#include "ledsample.h"
#include "modewindow.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>

using mirelo::test::aboutParts;
using mirelo::test::modeParts;
using mirelo::test::parts;
using namespace mirelo;

namespace {

// The main window with the Help menu wired, and the About box as start-up leaves it: loaded,
// filled with the "Version " text, hidden, owned by the main window.
struct Fixture
{
    Fixture()
    {
        const VersionInfo info = programVersionInfo();
        about = new AboutBox(info);
        fillAboutLabels(*about, info);
        main = std::make_unique<MainWindow>(gate);
        about->setParent(main.get(), about->windowFlags());
        commands = std::make_unique<InfoCommands>(*main, QString(), about);
        main->show();
    }
    ~Fixture()
    {
        commands.reset();
        main.reset();
    }

    BusyGate gate;
    QPointer<AboutBox> about;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<InfoCommands> commands;
};

// A check that fails inside a handler returns from it early: the modal window must close all
// the same, or the test would wait for it forever.
struct CloseAtEnd
{
    QPointer<QWidget> window;
    ~CloseAtEnd()
    {
        if (window && window->isVisible()) {
            window->close();
        }
    }
};

QColor red(int level)
{
    return QColor(level, 0, 0);
}

} // namespace

class TestInfoWindows : public QObject
{
    Q_OBJECT
private slots:
    // The program's fonts, as start-up sets them.
    void initTestCase()
    {
        installFontSubstitutions();
        QApplication::setFont(proportionalFont(9));
    }
    void modeWindowTable();
    void anLedThatIsOffIsADarkRedLensWithARim_data();
    void anLedThatIsOffIsADarkRedLensWithARim();
    void anLedShowsItsWindowsLookAfterAPaletteChange();
    void modeWindowTicksColourTheSamples();
    void modeWindowStopsAndRestarts_data();
    void modeWindowStopsAndRestarts();
    void aboutVersionPrefixAcrossShowings();
    void aboutSupportButton();
};

void TestInfoWindows::anLedThatIsOffIsADarkRedLensWithARim_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("shown");
    QTest::addColumn<bool>("rim");
    // On a light window a level n is red n, off black, with no rim.
    const QColor light(240, 240, 240);
    QTest::newRow("light palette, off") << light << QColor(Qt::black) << 0 << QColor(0, 0, 0)
                                        << false;
    QTest::newRow("light palette, 32") << light << QColor(Qt::black) << 32 << QColor(32, 0, 0)
                                       << false;
    QTest::newRow("light palette, on") << light << QColor(Qt::black) << 255
                                       << QColor(255, 0, 0) << false;
    // The grey of the main window is light too: lightness 192.
    QTest::newRow("the main window's grey, off") << QColor(192, 192, 192) << QColor(Qt::black)
                                                 << 0 << QColor(0, 0, 0) << false;
    // On a dark one off is a dark red lens with a light rim.
    const QColor dark(45, 45, 48);
    QTest::newRow("dark palette, off") << dark << QColor(230, 230, 230) << 0 << QColor(96, 0, 0)
                                       << true;
    QTest::newRow("dark palette, on") << dark << QColor(230, 230, 230) << 255
                                      << QColor(255, 0, 0) << true;
}

// A level is shown as the mode window's description says on a light window; on a dark one an
// LED that is off stays a lens, its rim standing out from the window. The LED's light (its
// fill) stays the level it is given either way.
void TestInfoWindows::anLedThatIsOffIsADarkRedLensWithARim()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(int, level);
    QFETCH(QColor, shown);
    QFETCH(bool, rim);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    LedSample sample;
    sample.setPalette(palette);
    sample.setAutoFillBackground(true);
    sample.resize(40, 40);
    sample.setFillColor(QColor(level, 0, 0));
    QCOMPARE(sample.fillColor(), QColor(level, 0, 0));
    const QImage look = sample.grab().toImage();
    QCOMPARE(look.pixelColor(look.rect().center()), shown);
    // Across the edge, from the window into the lens: a pixel that stands out from both where
    // there is a rim, only shades between them where there is none.
    const int y = look.height() / 2;
    int standsOut = 0;
    for (int x = 0; x < look.width() / 4; ++x) {
        const int gray = qGray(look.pixel(x, y));
        standsOut = std::max(standsOut, std::min(std::abs(gray - qGray(window.rgb())),
                                                 std::abs(gray - qGray(shown.rgb()))));
    }
    if (rim) {
        QVERIFY2(standsOut >= 60, qPrintable(QString::number(standsOut)));
    } else {
        QVERIFY2(standsOut <= std::abs(qGray(window.rgb()) - qGray(shown.rgb())) / 2 + 2,
                 qPrintable(QString::number(standsOut)));
    }

    // The mode window's samples alike: mode 0 off, mode 3 full red.
    QApplication::setPalette(palette);
    const auto restore = qScopeGuard([] { QApplication::setPalette(QPalette()); });
    ModeWindow modes;
    modes.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modes));
    const auto centreOf = [](QWidget* w) {
        const QImage image = w->grab().toImage();
        return image.pixelColor(image.rect().center());
    };
    QCOMPARE(centreOf(modeParts(modes).samples[0]), LedSample::shownColor(Qt::black, palette));
    QCOMPARE(centreOf(modeParts(modes).samples[3]), QColor(255, 0, 0));
    if (!rim) {
        QCOMPARE(centreOf(modeParts(modes).samples[0]), QColor(0, 0, 0));
    }
}

// Each look is drawn once and copied from then on: a sample that changes its window's colours
// or its light shows what a new sample with them shows, never a look kept from before.
void TestInfoWindows::anLedShowsItsWindowsLookAfterAPaletteChange()
{
    auto paletteOf = [](const QColor& window, const QColor& text) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        return palette;
    };
    const QPalette light = paletteOf(QColor(240, 240, 240), Qt::black);
    const QPalette dark = paletteOf(QColor(45, 45, 48), QColor(230, 230, 230));
    // A window colour given as a picture: the sample draws its lens as it is, and the looks it
    // copies must have exactly those pixels.
    auto lookOf = [](QPalette palette, const QColor& fill) {
        QPixmap texture(8, 8);
        texture.fill(palette.color(QPalette::Window));
        palette.setBrush(QPalette::Window, QBrush(texture));
        QWidget window;
        window.setPalette(palette);
        window.resize(50, 50);
        auto* sample = new LedSample(&window);
        sample->setGeometry(5, 5, 30, 30);
        sample->setFillColor(fill);
        return window.grab().toImage();
    };
    QWidget window;
    window.setPalette(light);
    window.resize(50, 50);
    auto* sample = new LedSample(&window);
    sample->setGeometry(5, 5, 30, 30);
    for (const QColor& fill : {QColor(Qt::black), QColor(128, 0, 0), QColor(255, 0, 0)}) {
        sample->setFillColor(fill);
        window.setPalette(light);
        const QImage onLight = window.grab().toImage();
        QCOMPARE(onLight, lookOf(light, fill));
        window.setPalette(dark);
        const QImage onDark = window.grab().toImage();
        QCOMPARE(onDark, lookOf(dark, fill));
        QVERIFY(onDark != onLight);
    }
}

void TestInfoWindows::modeWindowTable()
{
    ModeWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("LED点滅モードについて"));
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    // Its drawn outer size less a window frame's borders, a little more where the font needs it.
    QVERIFY2(window.width() >= twips(6255) - 12 && window.width() <= twips(6255) * 11 / 10,
             qPrintable(QString::number(window.width())));
    QVERIFY2(window.height() >= twips(4620) - 30 && window.height() <= twips(4620) * 11 / 10,
             qPrintable(QString::number(window.height())));

    const QStringList names{QString::fromUtf8("モード0\u3000 all off"),
                            QString::fromUtf8("モード\uFF11\u3000 off -> on"),
                            QString::fromUtf8("モード2\u3000 on -> off"),
                            QString::fromUtf8("モード3\u3000 all on"),
                            QString::fromUtf8("モード4\u3000 off -> on -> off"),
                            QString::fromUtf8("モード5\u3000 auto mode")};
    const QStringList descriptions{
        QStringLiteral("常にオフ"),
        QStringLiteral("オフから徐々にオンを繰り返します。"),
        QStringLiteral("オンから徐々にオフを繰り返します。"),
        QStringLiteral("常にオン"),
        QStringLiteral("オフから徐々にオン、オンから徐々にオフを繰り返します。"),
        QStringLiteral("オフから徐々にオン、オンから徐々にオフを繰り返します。\n"
                       "このモードのみリアルタイムの時間変更ができません。")};
    for (int row = 0; row < 6; ++row) {
        QCOMPARE(modeParts(window).modeLabels[row]->text(), names[row]);
        QCOMPARE(modeParts(window).descriptionLabels[row]->text(), descriptions[row]);
        // Each text fits its cell: a wrapped line that the cell cuts off would be lost.
        QLabel* d = modeParts(window).descriptionLabels[row];
        QVERIFY2(d->heightForWidth(d->width()) <= d->height(), qPrintable(d->text()));
        QLabel* n = modeParts(window).modeLabels[row];
        QVERIFY2(n->sizeHint().width() <= n->width(), qPrintable(n->text()));
    }
    QCOMPARE(modeParts(window).closeButton->text(), QStringLiteral("終了"));

    // Five samples; the last one sits in the cell that modes 4 and 5 share.
    const int sharedCentre = modeParts(window).samples[4]->geometry().center().y();
    QVERIFY(sharedCentre > modeParts(window).modeLabels[4]->geometry().top());
    QVERIFY(sharedCentre < modeParts(window).modeLabels[5]->geometry().bottom());
    QVERIFY(sharedCentre > modeParts(window).modeLabels[4]->geometry().bottom());

    // Black until the first tick, mode 3 pure red throughout.
    for (int i : {0, 1, 2, 4}) {
        QCOMPARE(modeParts(window).samples[i]->fillColor(), QColor(Qt::black));
    }
    QCOMPARE(modeParts(window).samples[3]->fillColor(), QColor(255, 0, 0));

    QVERIFY(modeParts(window).animationTimer->isActive());
    QCOMPARE(modeParts(window).animationTimer->interval(), 333);

    // A screen reader gets a name for every sample and every text.
    for (LedSample* sample : modeParts(window).samples) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(sample);
        QVERIFY(a);
        QVERIFY(!a->text(QAccessible::Name).isEmpty());
    }
    QAccessibleInterface* label =
        QAccessible::queryAccessibleInterface(modeParts(window).modeLabels[1]);
    QCOMPARE(label->text(QAccessible::Name), names[1]);
}

void TestInfoWindows::modeWindowTicksColourTheSamples()
{
    ModeWindow window;
    modeParts(window).animationTimer->stop(); // the ticks below are ours alone
    const QList<int> rise{32, 64, 96, 128, 160, 192, 224, 0, 32};
    const QList<int> fall{224, 192, 160, 128, 96, 64, 32, 255, 223};
    const QList<int> pulse{32, 64, 96, 128, 160, 192, 224, 192, 160};
    for (qsizetype i = 0; i < rise.size(); ++i) {
        window.advanceAnimation();
        QCOMPARE(modeParts(window).samples[1]->fillColor(), red(rise[i]));
        QCOMPARE(modeParts(window).samples[2]->fillColor(), red(fall[i]));
        QCOMPARE(modeParts(window).samples[4]->fillColor(), red(pulse[i]));
        QCOMPARE(modeParts(window).samples[0]->fillColor(), QColor(Qt::black));
        QCOMPARE(modeParts(window).samples[3]->fillColor(), red(255));
    }
}

void TestInfoWindows::modeWindowStopsAndRestarts_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("終了") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Esc") << 2;
}

void TestInfoWindows::modeWindowStopsAndRestarts()
{
    QFETCH(int, how);
    Fixture f;
    test::ModalWatcher watcher;
    QPointer<ModeWindow> first;

    // First opening: modal over the main window; the real timer makes the first tick; then some
    // more ticks move the animation well away from its start before the window is closed.
    watcher.onNext([&](QWidget* w) {
        CloseAtEnd guard{w};
        first = qobject_cast<ModeWindow*>(w);
        QVERIFY(first);
        QCOMPARE(first->parentWidget(), f.main.get());
        QVERIFY(first->isModal());
        QTRY_COMPARE_WITH_TIMEOUT(modeParts(*first).samples[1]->fillColor(), red(32), 3000);
        QCOMPARE(modeParts(*first).samples[2]->fillColor(), red(224));
        QCOMPARE(modeParts(*first).samples[4]->fillColor(), red(32));
        for (int i = 0; i < 5; ++i) {
            first->advanceAnimation();
        }
        switch (how) {
        case 0:
            modeParts(*first).closeButton->click();
            break;
        case 1:
            first->close();
            break;
        default:
            QTest::keyClick(first, Qt::Key_Escape);
            break;
        }
        QVERIFY(!modeParts(*first).animationTimer->isActive());
        QVERIFY(!first->isVisible());
    });
    parts(*f.main).modeWindowAction->trigger();
    QVERIFY(watcher.waitUntilDone());
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY2(!first, "closing destroys the window");

    // Second opening: a new window from the creation values.
    watcher.onNext([&](QWidget* w) {
        CloseAtEnd guard{w};
        auto* second = qobject_cast<ModeWindow*>(w);
        QVERIFY(second);
        QCOMPARE(second->animation().riseLevel, 0);
        QCOMPARE(second->animation().fallLevel, 256);
        QCOMPARE(second->animation().pulseLevel, 0);
        QCOMPARE(second->animation().pulseFalling, false);
        QCOMPARE(modeParts(*second).samples[1]->fillColor(), QColor(Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(modeParts(*second).samples[1]->fillColor(), red(32), 3000);
        QCOMPARE(modeParts(*second).samples[2]->fillColor(), red(224));
        QCOMPARE(modeParts(*second).samples[4]->fillColor(), red(32));
        modeParts(*second).closeButton->click();
    });
    parts(*f.main).modeWindowAction->trigger();
    QVERIFY(watcher.waitUntilDone());
}

void TestInfoWindows::aboutVersionPrefixAcrossShowings()
{
    Fixture f;
    const QPointer<AboutBox> loadedAtStartUp = f.about;
    const void* startUpBox = f.about.data();
    test::ModalWatcher watcher;
    const QString support = QStringLiteral("ｻﾎﾟｰﾄﾍﾟｰｼﾞ : ") + supportHomePage();

    struct Showing
    {
        const char* closeWith;
        QString version;
    };
    const QList<Showing> showings{{"OK", QStringLiteral("Version 1.1.1")},
                                  {"Esc", QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.1")},
                                  {"close box", QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.1")},
                                  {"Enter", QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.1.1")}};
    QList<const void*> seen; // identities only: the boxes are gone afterwards
    for (const Showing& showing : showings) {
        watcher.onNext([&](QWidget* w) {
            CloseAtEnd guard{w};
            auto* box = qobject_cast<AboutBox*>(w);
            QVERIFY(box);
            seen.append(box);
            QCOMPARE(aboutParts(*box).versionLabel->text(), showing.version);
            QCOMPARE(box->windowTitle(), QStringLiteral("Mireloのﾊﾞｰｼﾞｮﾝ情報"));
            QCOMPARE(aboutParts(*box).titleLabel->text(), QStringLiteral("Mirelo"));
            QCOMPARE(aboutParts(*box).descriptionLabel->text(), programVersionInfo().description);
            QCOMPARE(aboutParts(*box).disclaimerLabel->text(), support);
            QCOMPARE(box->parentWidget(), f.main.get());
            QVERIFY(box->isModal());
            QVERIFY(aboutParts(*box).okButton->isDefault());
            // The texts fit their places, and the separator is two distinct lines.
            for (QLabel* label :
                 {aboutParts(*box).descriptionLabel, aboutParts(*box).disclaimerLabel,
                  aboutParts(*box).versionLabel}) {
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(label->objectName()));
            }
            QCOMPARE(aboutParts(*box).separatorLight->y(), aboutParts(*box).separatorDark->y() + 1);
            const QPoint offset = box->frameGeometry().center() - f.main->frameGeometry().center();
            QVERIFY2(offset.manhattanLength() <= 4,
                     qPrintable(QStringLiteral("centred over the main window: %1,%2 %3x%4 over "
                                               "%5,%6 %7x%8")
                                    .arg(box->frameGeometry().x())
                                    .arg(box->frameGeometry().y())
                                    .arg(box->width())
                                    .arg(box->height())
                                    .arg(f.main->frameGeometry().x())
                                    .arg(f.main->frameGeometry().y())
                                    .arg(f.main->width())
                                    .arg(f.main->height())));

            const QString how = QString::fromLatin1(showing.closeWith);
            if (how == QLatin1String("OK")) {
                aboutParts(*box).okButton->click();
            } else if (how == QLatin1String("Esc")) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (how == QLatin1String("Enter")) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                box->close();
            }
            QVERIFY(!box->isVisible());
        });
        parts(*f.main).aboutAction->trigger();
        QVERIFY(watcher.waitUntilDone());
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(!f.about, "closing the box destroys it");
    }
    QCOMPARE(seen.size(), showings.size());
    QVERIFY(!loadedAtStartUp);
    QCOMPARE(seen.first(), startUpBox); // the box that start-up filled is the first one shown
}

void TestInfoWindows::aboutSupportButton()
{
    Fixture f;
    test::ModalWatcher watcher;
    QList<QUrl> opened;
    watcher.onNext([&](QWidget* w) {
        CloseAtEnd guard{w};
        auto* box = qobject_cast<AboutBox*>(w);
        QVERIFY(box);
        box->setUrlOpener([&opened](const QUrl& url) { opened.append(url); });

        QCOMPARE(box->supportAddress(), supportHomePage());
        aboutParts(*box).supportButton->click();
        QCOMPARE(opened, QList<QUrl>{QUrl(supportHomePage())});
        QVERIFY2(box->isVisible(), "the box stays open");

        // A configured address that is no web page never reaches the shell.
        for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:x()"}) {
            box->setSupportAddress(QString::fromLatin1(address));
            aboutParts(*box).supportButton->click();
        }
        QCOMPARE(opened.size(), 1);
        box->setSupportAddress(QStringLiteral("http://kit.example.net/"));
        aboutParts(*box).supportButton->click();
        QCOMPARE(opened.last(), QUrl(QStringLiteral("http://kit.example.net/")));
        aboutParts(*box).okButton->click();
    });
    parts(*f.main).aboutAction->trigger();
    QVERIFY(watcher.waitUntilDone());
}

MIRELO_TEST_MAIN(TestInfoWindows)
#include "test_infowindows.moc"
