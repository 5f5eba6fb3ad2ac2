// SPDX-License-Identifier: GPL-3.0-or-later
// The help layer: finding the document, the jump to a topic, and links that
// must stay inside the document.
#include "help_document.h"
#include "help_viewer.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QFile>
#include <QKeySequence>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

// Runs THelpViewer against small HTML documents and checks what is shown, where the view scrolls
// and what is refused. The usual path is that WriteDocument puts a file in the temporary folder
// Dir, a viewer is built on that folder, ShowContents maps a .hlp name to the .html file there,
// and ShowTopic then jumps within the open document, so it needs a successful ShowContents first.
// Window placement is also checked as plain rectangle arithmetic. The two printers stand in the
// global namespace beside QString and QRect, where GoogleTest finds them when it reports a failed
// comparison.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Size comes first and position second, so QRect(398, 0, 560, 480) prints as 560x480+398+0.
inline void PrintTo(const QRect& r, std::ostream* out)
{
    *out << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}

namespace {

// Records every URL the desktop would be asked to open.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    // setUrlHandler calls this by its name through the meta-object system, so it has to stay a
    // slot of a Q_OBJECT class that takes one QUrl. That is also why the .moc file is included at
    // the end.
    void Open(const QUrl& url) { Opened.append(url); }
};

const char* const FirstTopic = "HID_N0001";

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. The viewers
// are locals of the test bodies and die before Owner, their parent, which therefore never deletes
// them itself.
class HelpViewerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no test runs without a usable folder.
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }

    // Replaces a file of the same name. The QFile closes when it goes out of scope, so the bytes
    // are on disk before a viewer reads them. ASSERT_TRUE returns from this function, not from the
    // calling test, and needs the void return type.
    void WriteDocument(const QString& fileName, const QByteArray& html)
    {
        QFile file(Dir.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }

    // Text of the first line the viewer shows at its top.
    static QString TopLine(const THelpViewer& viewer)
    {
        // The point is in viewport coordinates, a few pixels in from the corner. The block is a
        // whole paragraph, so a wrapped one would come back in full and not just its visible line.
        return viewer.Browser->cursorForPosition(QPoint(4, 4)).block().text();
    }

    QTemporaryDir Dir;
    // Stays hidden except in the placement test, which shows it to get a real frame and position.
    QWidget Owner;
};

TEST_F(HelpViewerTest, TheBuiltDocumentOpensAtTheFirstTopic)
{
    // The document the build ships, found from the executable's directory.
    THelpViewer viewer(&Owner);
    // Kept small so that the document is longer than the view; otherwise the scroll bar could not
    // rise above 0 after the jump.
    viewer.resize(480, 320);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp")) << viewer.DocumentPath("sumwin.hlp").toStdString();
    EXPECT_TRUE(viewer.isVisible());
    // A widget with a parent is normally embedded in it. This check and the next together require
    // a separate window that still belongs to the owner.
    EXPECT_TRUE(viewer.isWindow());
    EXPECT_EQ(viewer.parentWidget(), &Owner) << "owned by the main window";
    EXPECT_FALSE(viewer.isModal());
    EXPECT_EQ(viewer.Browser->verticalScrollBar()->value(), 0) << "contents open at the top";

    ASSERT_TRUE(viewer.ShowTopic(FirstTopic));
    // Lets pending layout and scrolling finish before the position is read.
    QApplication::processEvents();
    EXPECT_GT(viewer.Browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopLine(viewer), "How to play");
}

TEST_F(HelpViewerTest, TheDocumentIsFoundByTheHelpFilesBaseName)
{
    // Only one document exists, so each successful case must have reached this same file.
    WriteDocument("sumwin.html", "<p>only</p>");
    THelpViewer viewer(&Owner, Dir.path());
    struct Case {
        QString helpFile;
        QString document;
        bool found;
    };
    const Case cases[] = {
        {"sumwin.hlp", "sumwin.html", true},
        {"SUMWIN.HLP", "SUMWIN.html", false},          // the file system's names are exact
        {"elsewhere/sumwin.hlp", "sumwin.html", true},  // a directory never leads elsewhere
        {"../../sumwin.hlp", "sumwin.html", true},
        {"nothing.hlp", "nothing.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpFile.toStdString());
        // The path is worked out whether or not the file exists: "../../sumwin.hlp" loses its
        // directories and extension and becomes sumwin.html in Dir, while "nothing.hlp" still
        // yields a path although ShowContents then returns false.
        EXPECT_EQ(viewer.DocumentPath(c.helpFile), Dir.filePath(c.document));
        EXPECT_EQ(viewer.ShowContents(c.helpFile), c.found);
    }
}

TEST_F(HelpViewerTest, AMissingOrUnreadableDocumentShowsNothing)
{
    // A directory in the document's place cannot be read as one.
    ASSERT_TRUE(QDir(Dir.path()).mkdir("folder.html"));
    for (const char* helpFile : {"sumwin.hlp", "folder.hlp"}) {
        SCOPED_TRACE(helpFile);
        // A new viewer for each name, so that a window left open by one case cannot affect the
        // visibility checks of the next.
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_FALSE(viewer.ShowContents(helpFile));
        EXPECT_FALSE(viewer.isVisible());
        EXPECT_FALSE(viewer.ShowTopic(FirstTopic)) << "a jump with no document shown";
        EXPECT_FALSE(viewer.isVisible());
    }
}

TEST_F(HelpViewerTest, OnlyATopicInTheOpenDocumentIsShown)
{
    WriteDocument("sumwin.html", "<h2><a name=\"HID_N0001\"></a>Play</h2><p>text</p>");
    THelpViewer viewer(&Owner, Dir.path());
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    struct Case {
        const char* topic;
        bool shown;
    };
    const Case cases[] = {
        {"HID_N0001", true},
        {"HID_N0002", false},  // no such topic
        {"hid_n0001", false},  // anchors are exact
        {"", false},
    };
    // The viewer is shared by all cases and the good topic comes first, so the refusals are tested
    // on a document that is open and has already answered one jump. An empty topic is refused and
    // not taken as the top.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        EXPECT_EQ(viewer.ShowTopic(c.topic), c.shown);
    }
}

TEST_F(HelpViewerTest, LinksMoveOnlyWithinTheDocument)
{
    QByteArray html = "<p><a href=\"#end\">inside</a></p>"
                      "<p><a href=\"https://example.org/\">web</a></p>"
                      "<p><a href=\"file:///bin/sh\">program</a></p>"
                      "<p><a href=\"mailto:someone@example.org\">mail</a></p>"
                      "<p><a href=\"other.html#end\">other file</a></p>";
    // These paragraphs push the anchor far below the 300-pixel window, so reaching it must scroll,
    // while the five links stay on the first screen.
    for (int k = 0; k < 80; ++k)
        html += "<p>filler</p>";
    html += "<h2><a name=\"end\"></a>End</h2>";
    // Text after the heading is needed too: without it the scroll bar would reach its maximum
    // before "End" could arrive at the top line.
    for (int k = 0; k < 80; ++k)
        html += "<p>more</p>";
    WriteDocument("sumwin.html", html);

    TUrlRecorder recorder;
    // The handlers take these schemes over from the desktop, so a link that did get out would be
    // recorded instead of starting a program. They are global to the process and are removed again
    // at the end, while the recorder still exists.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");

    THelpViewer viewer(&Owner, Dir.path());
    viewer.resize(400, 300);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    // The clicks below are aimed by the laid-out text, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    const QString text = viewer.Browser->toPlainText();

    // Clicks the link whose text is `label`, as the player would.
    const auto click = [&](const QString& label) {
        // Brings the links back into view and gives the checks after the click a known starting
        // value of 0.
        viewer.Browser->verticalScrollBar()->setValue(0);
        // The search returns the first match, selected, with the cursor at its end. Clearing the
        // selection and stepping left puts the cursor before the last letter: for "web" it stands
        // between "e" and "b".
        QTextCursor found = viewer.Browser->document()->find(label);
        ASSERT_FALSE(found.isNull()) << label.toStdString();
        found.clearSelection();
        found.movePosition(QTextCursor::Left);
        // The cursor's rectangle is a thin bar, so three pixels to its right lies on the last
        // letter, inside the link. Both the rectangle and the click use viewport coordinates.
        const QPoint at = viewer.Browser->cursorRect(found).center() + QPoint(3, 0);
        QTest::mouseClick(viewer.Browser->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    for (const char* outside : {"web", "program", "mail", "other file"}) {
        SCOPED_TRACE(outside);
        click(outside);
        EXPECT_EQ(viewer.Browser->verticalScrollBar()->value(), 0) << "the view moved";
        // The relative link "other.html#end" names no scheme for the recorder to catch, so
        // comparing the text is what would reveal that another file was loaded.
        EXPECT_EQ(viewer.Browser->toPlainText(), text) << "another document was loaded";
        EXPECT_TRUE(viewer.Browser->source().isEmpty());
    }
    // The streamed message is evaluated only when the check fails, and then the list has a first
    // entry.
    EXPECT_TRUE(recorder.Opened.isEmpty()) << recorder.Opened.first().toString().toStdString();

    // The control: a link inside the document does move the view.
    click("inside");
    // Shows that the clicks really hit links; without this, clicks that missed would pass the loop
    // above just as well.
    EXPECT_GT(viewer.Browser->verticalScrollBar()->value(), 0);
    EXPECT_EQ(TopLine(viewer), "End");

    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(scheme);
}


// Needs no fixture, because PlaceBeside is static and works on rectangles alone. Screens that the
// test machine does not have can be tried this way.
TEST(HelpWindowPlace, BesideTheOwnerWhereThereIsRoomAndNeverOffTheScreen)
{
    // A side counts only if it offers at least the minimum. To the right of the scaled desktop's
    // owner 512 - 398 = 114 is less than 240, but below it 384 - 189 = 195 is enough, so the
    // window goes there with its height cut to 195.
    const QSize preferred(560, 480), minimum(240, 160);
    struct Case {
        const char* what;
        QRect owner;
        QRect available;
        // In the order left, top, right, bottom. With {1, 20, 1, 1} beside an owner 400 wide, the
        // client area starts at x = 400 + 1 and y = 0 + 20.
        QMargins frame;
        QRect placed;  // the client area
    };
    const QRect screen(0, 0, 1024, 768);
    // Where no side holds the preferred size, the results fit a choice by usable area. In the
    // fourth row, above offers 560 x 300 = 168000 against 324 x 480 = 155520 on the right, so
    // above wins. In the fifth, the right side offers 424 x 480, and the top moves up from 300 to
    // 768 - 480 = 288.
    const Case cases[] = {
        {"room on the right", {0, 0, 398, 189}, screen, {}, {398, 0, 560, 480}},
        {"no room on the right: on the left", {600, 100, 398, 189}, screen, {}, {40, 100, 560, 480}},
        {"a desktop scaled twice: below, as wide as the screen", {0, 0, 398, 189}, {0, 0, 512, 384}, {},
         {0, 189, 512, 195}},
        {"the side with the most room", {300, 300, 400, 200}, screen, {}, {300, 0, 560, 300}},
        {"the side with the most room, moved up to fit", {300, 300, 300, 400}, screen, {}, {600, 288, 424, 480}},
        {"no side with room: over the owner, inside the screen", {0, 0, 1000, 700}, screen, {}, {0, 0, 560, 480}},
        {"the frame counts", {0, 0, 400, 210}, screen, {1, 20, 1, 1}, {401, 20, 560, 480}},
        {"a panel above the available area", {0, 30, 398, 189}, {0, 30, 1024, 738}, {}, {398, 30, 560, 480}},
        {"a second screen", {1100, 50, 398, 189}, {1024, 0, 1280, 1024}, {}, {1498, 50, 560, 480}},
        {"a screen smaller than the window", {0, 0, 100, 100}, {0, 0, 400, 300}, {2, 2, 2, 2}, {102, 2, 296, 296}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = THelpViewer::PlaceBeside(c.owner, c.available, preferred, minimum, c.frame);
        EXPECT_EQ(placed, c.placed);
        // Adding the margins turns the client area back into the whole window: {401, 20, 560, 480}
        // becomes {400, 0, 562, 501}, which must lie inside the available area.
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << "partly off the screen";
    }
}

TEST_F(HelpViewerTest, OpensBesideItsOwnerAndStaysWhereTheUserPutsIt)
{
    WriteDocument("sumwin.html", "<p>text</p>");
    Owner.setGeometry(0, 0, 398, 189);
    Owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Owner));
    THelpViewer viewer(&Owner, Dir.path());
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    // Read after showing, when the viewer's screen is settled.
    const QRect available = viewer.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(viewer.frameGeometry())) << "partly off the screen";
    EXPECT_FALSE(viewer.frameGeometry().intersects(Owner.frameGeometry())) << "over the game's table";

    // Asked for again while open, it stays where the user put it.
    viewer.move(20, 300);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_EQ(viewer.pos(), QPoint(20, 300));

    // Opened anew, it goes beside the table again, wherever that is now.
    viewer.close();
    // QRect::right() is the last column inside, hence the + 1. On a screen 1024 wide with a frame
    // 398 wide this gives 1023 + 1 - 398 = 626, flush with the right edge, so the earlier place to
    // the right of the owner no longer has room.
    Owner.move(available.right() + 1 - Owner.frameGeometry().width(), 0);
    ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_FALSE(viewer.frameGeometry().intersects(Owner.frameGeometry())) << "over the moved table";
    EXPECT_TRUE(available.contains(viewer.frameGeometry()));
}

TEST_F(HelpViewerTest, EscapeAndTheCloseShortcutCloseTheWindow)
{
    WriteDocument("sumwin.html", "<p>text</p>");
    THelpViewer viewer(&Owner, Dir.path());
    // A platform may bind several key sequences to Close, and each one is tried.
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
    ASSERT_FALSE(keys.isEmpty()) << "the platform names no close shortcut";
    keys.prepend(QKeySequence(Qt::Key_Escape));
    for (const QKeySequence& key : keys) {
        SCOPED_TRACE(key.toString().toStdString());
        // From the second key on, this also reopens the window that the previous key closed.
        ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
        // Where the keys go while the player reads: the text.
        viewer.Browser->setFocus();
        // Sent to the text widget and not to the viewer, so the key has to take effect although
        // the browser receives it first.
        QTest::keySequence(viewer.Browser, key);
        // Waits up to two seconds but returns as soon as the window is hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !viewer.isVisible(); }, 2000)) << "the help window is still open";
    }
    // Closed is only hidden: the next request shows it again.
    EXPECT_TRUE(viewer.ShowContents("sumwin.hlp"));
    EXPECT_TRUE(viewer.isVisible());
}

// A broken or tampered installation: none of these may hang or crash the
// game, each is refused as if the document were missing.
TEST_F(HelpViewerTest, ADocumentThatCouldHangOrCrashTheGameIsRefused)
{
    const QString document = Dir.filePath("sumwin.html");
    const auto repeat = [](const char* text, int times) { return QByteArray(text).repeated(times); };
    // The old entry is removed first because it may be a FIFO or a link from an earlier case.
    // Opening a FIFO for writing waits for a reader, and writing through a link would change its
    // target.
    const auto write = [&](const QByteArray& html) {
        QFile::remove(document);
        WriteDocument("sumwin.html", html);
    };
    // A depth of 2 with div gives <div><div>text</div></div>, so depth is exactly the number of
    // elements open around the text.
    const auto nested = [&](const char* open, const char* close, int depth) {
        write(repeat(open, depth) + "text" + repeat(close, depth));
    };
    // Paragraphs of words up to the size allowed.
    QByteArray filler = repeat("<p>some words in a paragraph</p>\n", MaxHelpFileSize / 33);
    // One paragraph line is 33 bytes and the division rounds down, so up to 32 bytes are missing.
    // Spaces fill them, and the file is then exactly at the limit, where a single extra byte must
    // tip it over.
    filler += QByteArray(MaxHelpFileSize - filler.size(), ' ');
    const struct {
        const char* what;
        // Run just before its own case, since all cases replace the same path. Of the two links,
        // /dev/zero never reaches an end, and files under /proc report a size of 0 although
        // reading them gives text.
        std::function<void()> prepare;
        bool shown;
    } cases[] = {
        {"a FIFO, which nobody writes",
         [&] {
             QFile::remove(document);
             ASSERT_EQ(mkfifo(QFile::encodeName(document).constData(), 0600), 0);
         },
         false},
        {"a link to a device", [&] { QFile::remove(document); QFile::link("/dev/zero", document); }, false},
        {"a file that holds more than its size says",
         [&] { QFile::remove(document); QFile::link("/proc/self/status", document); }, false},
        {"exactly as large as allowed", [&] { write(filler); }, true},
        {"one byte larger", [&] { write(filler + "x"); }, false},
        {"a word longer than allowed", [&] { write("<p>" + QByteArray(MaxHelpWordLength + 1, 'x')); }, false},
        {"a word as long as allowed, and no end to the text that can break",
         [&] { write("<p>" + repeat("x", MaxHelpWordLength) + " " + QString(3000, QChar(0x3042)).toUtf8()); }, true},
        {"3000 tables within tables", [&] { nested("<table><tr><td>", "</td></tr></table>", 3000); }, false},
        {"tables nested one too deep",
         [&] { nested("<table><tr><td>", "</td></tr></table>", MaxHelpTableNesting + 1); }, false},
        {"tables nested as deep as allowed",
         [&] { nested("<table><tr><td>", "</td></tr></table>", MaxHelpTableNesting); }, true},
        {"elements nested one too deep", [&] { nested("<div>", "</div>", MaxHelpNesting + 1); }, false},
        {"elements nested as deep as allowed", [&] { nested("<div>", "</div>", MaxHelpNesting); }, true},
        {"many elements whose end tags are left out",
         [&] {
             // HTML lets a new p, li, tr, td, dt or dd end the one before it, and br, img and hr
             // have no content. Hundreds of start tags here therefore add almost no depth, and a
             // plain count of unclosed tags would refuse the document.
             write("<html><body>" + repeat("<p>text", 300) + "<ul>" + repeat("<li>item<p>more", 300) +
                   "</ul><table>" + repeat("<tr><td>a<td>b<p>c", 300) + "</table><dl>" +
                   repeat("<dt>term<dd>meaning", 300) + "</dl>" + repeat("<br><img src=x><hr/>", 300));
         },
         true},
        {"deep markup that is no markup: in a comment, a style sheet, a quoted value",
         [&] {
             // Tags inside a comment, a style sheet or a quoted attribute open no elements. The
             // style sheet's end tag is in capitals because tag names ignore case.
             write("<!-- " + repeat("<table>", 100) + " --><style>" + repeat("<div>", 100) +
                   "</STYLE><p title=\"" + repeat("<div>", 100) + "\">text</p>");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        THelpViewer viewer(&Owner, Dir.path());
        EXPECT_EQ(viewer.ShowContents("sumwin.hlp"), c.shown);
        EXPECT_EQ(viewer.isVisible(), c.shown);
        QApplication::processEvents();  // laid out and painted, as the player sees it
    }
}

// The document may name images and style sheets beside it; nothing elsewhere
// is read, however it is named, and a FIFO among them does not hang the game.
TEST_F(HelpViewerTest, ImagesAndStyleSheetsComeOnlyFromTheDocumentsFolder)
{
    const QDir base(Dir.path());
    // The folder "sub" must exist for the path "./sub/../tall.png" to resolve.
    ASSERT_TRUE(base.mkpath("help/sub") && base.mkpath("outside"));
    const QString help = base.filePath("help");
    const QString outside = base.filePath("outside");
    // A tall image, to tell at a glance whether it was loaded.
    QImage tall(40, 200, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels until it is filled.
    tall.fill(Qt::blue);
    for (const QString& folder : {help, outside})
        ASSERT_TRUE(tall.save(folder + "/tall.png"));
    // This name exists only in the outside folder, which becomes the working directory, so it
    // would load only through a search by bare name.
    ASSERT_TRUE(tall.save(outside + "/only-here.png"));
    // The name lies inside the help folder but its target does not, so checking the name alone
    // would let it through.
    ASSERT_TRUE(QFile::link(outside + "/tall.png", help + "/link.png"));
    for (const QString& folder : {help, outside}) {
        ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/fifo.png").constData(), 0600), 0);
        QFile css(folder + "/red.css");
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        css.write("p { color: #ff0000 }");
    }
    QFile text(help + "/notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    // Closed by hand because this object lives until the end of the test, and the text must be on
    // disk before the cases run.
    text.close();
    // Qt falls back on a file of the bare name, found from the working directory.
    const QString workingDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(outside));

    const struct {
        QString name;
        bool image;  // else a style sheet
        bool loaded;
    } cases[] = {
        {"tall.png", true, true},
        {"./sub/../tall.png", true, true},
        {"../outside/tall.png", true, false},
        {outside + "/tall.png", true, false},
        {QUrl::fromLocalFile(outside + "/tall.png").toString(), true, false},
        {"link.png", true, false},  // a link out of the folder
        {"only-here.png", true, false},
        {"notes.png", true, false},
        {"fifo.png", true, false},
        {"../outside/fifo.png", true, false},
        {"/dev/zero", true, false},
        {"red.css", false, true},
        {"../outside/red.css", false, false},
        {outside + "/red.css", false, false},
        {"fifo.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.image ? "image " : "style sheet ") + c.name.toStdString());
        QFile document(help + "/sumwin.html");
        ASSERT_TRUE(document.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each turn writes a document with a single reference, so the outcome can come from that
        // reference alone.
        document.write((c.image ? "<p><img src=\"" + c.name + "\"></p>"
                                : "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"" + c.name +
                                      "\"></head><body><p>text</p></body></html>")
                           .toUtf8());
        document.close();
        THelpViewer viewer(&Owner, help);
        ASSERT_TRUE(viewer.ShowContents("sumwin.hlp"));
        QApplication::processEvents();
        QTextDocument* shown = viewer.Browser->document();
        if (c.image) {
            // The image is 200 pixels high, so a document that shows it exceeds 150, while one
            // without it stays well below.
            EXPECT_EQ(shown->size().height() > 150, c.loaded) << shown->size().height();
        } else {
            // The first fragment of the first block is the word "text", and its colour is red only
            // if the style sheet was applied.
            const QColor color = shown->begin().begin().fragment().charFormat().foreground().color();
            EXPECT_EQ(color == QColor(255, 0, 0), c.loaded) << color.name().toStdString();
        }
    }
    // The working directory belongs to the whole process, so later tests would inherit the change.
    QDir::setCurrent(workingDir);
}

}  // namespace

#include "help_viewer_test.moc"
