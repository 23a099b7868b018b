// Shared routines and the platform layer under them: text rules, the input
// checks, the text helpers, VB-style timers in simulated time, the fonts the
// screens name, and the start-up itself.

#include "TestSupport.h"

#include "app/StartUp.h"
#include "app/core/SetCore.h"
#include "platform/MediaFile.h"
#include "platform/Program.h"
#include "platform/Runtime.h"
#include "platform/TextRules.h"
#include "platform/Twips.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtDialogs.h"
#include "widgets/SetCoreUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <limits>

#include <sys/stat.h>

using namespace vlq;
using namespace vlq::test;

namespace {
// Expected box texts, compared character for character by checkText() and checkForm().
const QString kApostrophe = QStringLiteral("ANKの(')は使用できません");
const QString kBar = QStringLiteral("ANKの(|)は使用できません");

// Steps at simulated instants (ms): "E1"/"E0" sets Enabled, "I<n>" sets Interval.
using TimerSteps = QList<std::pair<int, QString>>;

// topLevelWidgets() returns its list by value, so deleting the widgets does not disturb the loop.
// The windows must be on the heap; cleanup() runs after a test's local widgets are gone.
void closeTopLevels()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
}
} // namespace

// Qt Test calls init() and cleanup() around every data row, so each row has its own Sandbox:
// recorded boxes, simulated time and end count start afresh. The private locale is the exception:
// initTestCase() makes it once for the whole run.
class TestFoundationCore final : public QObject
{
    Q_OBJECT

    std::unique_ptr<Sandbox> m_box;

private Q_SLOTS:
    void initTestCase();
    void init() { m_box = std::make_unique<Sandbox>(); }
    void cleanup()
    {
        // The windows go first, while the sandbox they were opened under still exists.
        closeTopLevels();
        m_box.reset();
    }

    void trimBlanks_data();
    void trimBlanks();
    void textToNumber_data();
    void textToNumber();
    void roundHalfEven_data();
    void roundHalfEven();
    void twipsToPixels_data();
    void twipsToPixels();

    void checkText_data();
    void checkText();
    void checkForm_data();
    void checkForm();

    void selectAll_data();
    void selectAll();
    void strLen_data();
    void strLen();
    void strLeftRightMid_data();
    void strLeftRightMid();

    void timer_data();
    void timer();
    void timerStoppedByItsOwnTick();
    void timerKeepsItsPeriodOverLongRuns();
    void realClockThatFailsEndsTheProgram_data();
    void realClockThatFailsEndsTheProgram();
    void contextComesBackAsAWhole();

    void boxesShowTheirCharacters_data();
    void boxesShowTheirCharacters();
    void choiceBoxAnswers_data();
    void choiceBoxAnswers();

    void regularFilesOnly_data();
    void regularFilesOnly();
    void soundsReadAgainWhenChanged_data();
    void soundsReadAgainWhenChanged();

    void fontsResolveToIpa_data();
    void fontsResolveToIpa();

    void startUpShowsDisplayWindow_data();
    void startUpShowsDisplayWindow();
    void standardButtonsInJapanese_data();
    void standardButtonsInJapanese();

private:
    // Holds the compiled locale. It is a member because LOCPATH points into this folder for the
    // whole run, and the folder is deleted together with the object.
    QTemporaryDir m_locales;
    QByteArray m_commaLocale; // empty when none could be made
};

// Font substitutes are installed here, before the first test, because fontsResolveToIpa() depends
// on them. The locale is optional: if localedef is absent, fails or needs more than 30 seconds,
// m_commaLocale stays empty and textToNumber() leaves out its second half.
void TestFoundationCore::initTestCase()
{
    installFontSubstitutes();
    // A German locale, made privately so that the test needs no system setup.
    QProcess def;
    def.start(QStringLiteral("localedef"),
              {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
               QStringLiteral("UTF-8"), m_locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    if (def.waitForFinished(30000) && def.exitStatus() == QProcess::NormalExit &&
        def.exitCode() == 0) {
        // LOCPATH tells the C library where to look for locales, so it has to be set before
        // setlocale() is called.
        qputenv("LOCPATH", QFile::encodeName(m_locales.path()));
        // setlocale() returns null if the locale cannot be loaded. The decimal point is checked as
        // well, since a locale that loads but writes "." would prove nothing.
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && *std::localeconv()->decimal_point == ',')
            m_commaLocale = "de_DE.UTF-8";
        // Back to "C", so that the other tests run with a decimal point.
        std::setlocale(LC_NUMERIC, "C");
    }
    if (m_commaLocale.isEmpty())
        qWarning("no locale with a decimal comma could be made (localedef of the locales package)");
}

void TestFoundationCore::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("empty") << u""_qs << u""_qs;
    QTest::newRow("only blanks") << u"   "_qs << u""_qs;
    QTest::newRow("both ends") << u"  15 "_qs << u"15"_qs;
    QTest::newRow("inner blanks stay") << u" ねむい ねむい "_qs << u"ねむい ねむい"_qs;
}

void TestFoundationCore::trimBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    // The qualifier is needed in this and the similar tests: inside the class the plain name means
    // the test slot, which hides the function.
    QCOMPARE(vlq::trimBlanks(text), trimmed);
}

// The number is read from the front, after any blanks, and ends at the first character that cannot
// continue it: "4000ms" gives 4000, "1.5.3" gives 1.5 and "1e3" gives 1, as exponents are not
// read. With no number at the front the result is 0, as for "+-5" or full-width digits.
void TestFoundationCore::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << u""_qs << 0.0;
    QTest::newRow("blanks") << u"   "_qs << 0.0;
    QTest::newRow("digits") << u"6435"_qs << 6435.0;
    QTest::newRow("blanks around") << u"  200  "_qs << 200.0;
    QTest::newRow("leading zeros") << u"0012"_qs << 12.0;
    QTest::newRow("minus") << u"-140"_qs << -140.0;
    QTest::newRow("plus") << u"+7"_qs << 7.0;
    QTest::newRow("blank before sign") << u"  -3"_qs << -3.0;
    QTest::newRow("decimal point") << u"2.5"_qs << 2.5;
    QTest::newRow("point first") << u".5"_qs << 0.5;
    QTest::newRow("negative point first") << u"-.25"_qs << -0.25;
    QTest::newRow("second point ends it") << u"1.5.3"_qs << 1.5;
    QTest::newRow("trailing text") << u"4000ms"_qs << 4000.0;
    QTest::newRow("no exponent") << u"1e3"_qs << 1.0;
    QTest::newRow("text only") << u"abc"_qs << 0.0;
    QTest::newRow("sign only") << u"-"_qs << 0.0;
    QTest::newRow("point only") << u"."_qs << 0.0;
    QTest::newRow("two signs") << u"+-5"_qs << 0.0;
    QTest::newRow("full-width digits") << u"１２"_qs << 0.0;
    // A double cannot hold this value exactly; the text and the literal must both round to 2^63.
    QTest::newRow("beyond long long") << u"9223372036854775807"_qs << 9223372036854775807.0;
    // 400 nines exceed the largest double, about 1.8e308, so the result is infinity rather than an
    // error.
    QTest::newRow("beyond double") << QString(400, u'9') << std::numeric_limits<double>::infinity();
}

void TestFoundationCore::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(vlq::textToNumber(text), value);
    // The same on a desktop whose locale writes a decimal comma.
    if (!m_commaLocale.isEmpty()) {
        QVERIFY(std::setlocale(LC_NUMERIC, m_commaLocale.constData()));
        // The result is kept and the locale put back before the comparison, because a failing
        // QCOMPARE returns at once and would leave the comma locale on for the following tests. A
        // conversion that followed the locale would stop at the point and read "2.5" as 2.
        const double underComma = vlq::textToNumber(text);
        std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(underComma, value);
    }
}

// A half goes to the even neighbour: 1.5 and 2.5 both give 2, 3.5 gives 4, and -2.5 gives -2.
// Other fractions go to the nearest whole number.
void TestFoundationCore::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<long long>("rounded");
    QTest::newRow("0.5") << 0.5 << 0LL;
    QTest::newRow("1.5") << 1.5 << 2LL;
    QTest::newRow("2.5") << 2.5 << 2LL;
    QTest::newRow("3.5") << 3.5 << 4LL;
    QTest::newRow("-0.5") << -0.5 << 0LL;
    QTest::newRow("-1.5") << -1.5 << -2LL;
    QTest::newRow("-2.5") << -2.5 << -2LL;
    QTest::newRow("below half") << 2.4999 << 2LL;
    QTest::newRow("above half") << 2.5001 << 3LL;
    QTest::newRow("negative above half") << -2.6 << -3LL;
    QTest::newRow("whole") << 16777215.0 << 16777215LL;
    QTest::newRow("colour half") << 127.5 << 128LL;
    // Stored numbers may be larger than any integer: the nearest end of the range.
    constexpr long long top = std::numeric_limits<long long>::max();
    constexpr long long bottom = std::numeric_limits<long long>::min();
    QTest::newRow("2^63") << 9223372036854775808.0 << top;
    QTest::newRow("1e20") << 1e20 << top;
    QTest::newRow("-1e20") << -1e20 << bottom;
    // -2^63 is itself a valid long long, so it must come out unchanged and not merely as a clamped
    // value.
    QTest::newRow("-2^63 fits") << -9223372036854775808.0 << bottom;
    // Doubles just below 2^63 are 1024 apart, so this one is 2^63 - 1024. It must pass through
    // exactly, which shows that the clamp does not start too early.
    QTest::newRow("largest below 2^63") << 9223372036854774784.0 << 9223372036854774784LL;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << top;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << bottom;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0LL;
}

void TestFoundationCore::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(long long, rounded);
    QCOMPARE(vlq::roundHalfEven(value), rounded);
}

// The pixel count is twips / 15: 1440 / 15 = 96 and -300 / 15 = -20. Unlike roundHalfEven(), a
// half moves away from zero, so 7.5 / 15 = 0.5 gives 1 and not 0.
void TestFoundationCore::twipsToPixels_data()
{
    // At 96 dpi a pixel is 15 twips.
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("backInTwips"); // fromPx(px)
    // Both directions stop at plus or minus 2^30. 99999999999 / 15 is about 6.7e9, too large for
    // an int, so toPx() gives 2^30; 2^30 * 15 would overflow as well, so fromPx() gives 2^30
    // again.
    constexpr int limit = 1 << 30;
    QTest::newRow("inch") << 1440.0 << 96 << 1440;
    QTest::newRow("half pixel rounds away from zero") << 7.5 << 1 << 15;
    QTest::newRow("negative") << -300.0 << -20 << -300;
    QTest::newRow("HEIGHT 99999999999") << 99999999999.0 << limit << limit;
    QTest::newRow("far negative") << -99999999999.0 << -limit << -limit;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << limit << limit;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0 << 0;
}

void TestFoundationCore::twipsToPixels()
{
    QFETCH(double, twips);
    QFETCH(int, px);
    QFETCH(int, backInTwips);
    QCOMPARE(Twips::toPx(twips), px);
    QCOMPARE(Twips::fromPx(Twips::toPx(twips)), backInTwips);
}

// Only the ASCII apostrophe and bar are refused; their full-width and typographic forms pass. The
// apostrophe is looked for first, so "|'" reports the apostrophe although the bar stands before
// it, and one text gives at most one box.
void TestFoundationCore::checkText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("plain") << u"ねむい 123"_qs << 0 << QStringList{};
    QTest::newRow("empty") << u""_qs << 0 << QStringList{};
    QTest::newRow("apostrophe") << u"it's"_qs << 1 << QStringList{kApostrophe};
    QTest::newRow("bar") << u"a|b"_qs << 1 << QStringList{kBar};
    QTest::newRow("both, bar first") << u"|'"_qs << 1 << QStringList{kApostrophe};
    QTest::newRow("full-width apostrophe") << u"＇"_qs << 0 << QStringList{};
    QTest::newRow("full-width bar") << u"｜"_qs << 0 << QStringList{};
    QTest::newRow("typographic quote") << u"it’s"_qs << 0 << QStringList{};
    QTest::newRow("double quote") << u"\"x\""_qs << 0 << QStringList{};
}

void TestFoundationCore::checkText()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QFETCH(QStringList, messages);
    QCOMPARE(CHK_TEXT(text), result);
    QCOMPARE(m_box->dialogs.texts(), messages);
    for (const auto &shown : m_box->dialogs.shown) {
        QCOMPARE(shown.buttons, Buttons::Ok);
        QCOMPARE(shown.title, applicationTitle());
    }
}

// The expected index counts all registered controls, including those whose text is not checked.
// With a label, a button and two text boxes, an apostrophe in the second box gives index 3. The
// check stops at the first offending control, so one box is shown.
void TestFoundationCore::checkForm_data()
{
    // Controls in creation order: "E:" a text box, "L:" a label, "C:" an
    // editable combo box, "B:" a button; then the text.
    QTest::addColumn<QStringList>("controls");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("all acceptable")
        << QStringList{u"E:ねむい"_qs, u"E:15"_qs, u"E:＇｜"_qs} << 0 << -1 << QStringList{};
    QTest::newRow("second box holds a bar")
        << QStringList{u"E:ok"_qs, u"E:a|b"_qs} << 1 << 1 << QStringList{kBar};
    QTest::newRow("first offending box wins")
        << QStringList{u"E:ok"_qs, u"E:x'y"_qs, u"E:a|b"_qs} << 1 << 1 << QStringList{kApostrophe};
    QTest::newRow("labels and buttons are not checked but count")
        << QStringList{u"L:it's"_qs, u"B:a|b"_qs, u"E:ok"_qs, u"E:'"_qs} << 1 << 3
        << QStringList{kApostrophe};
    QTest::newRow("blanks around are trimmed first")
        << QStringList{u"E:  '  "_qs} << 1 << 0 << QStringList{kApostrophe};
    QTest::newRow("combo box") << QStringList{u"E:ok"_qs, u"C:a|b"_qs} << 1 << 1
                               << QStringList{kBar};
    // "^" raises the control above the others: the list keeps the creation order.
    QTest::newRow("raised control keeps its place")
        << QStringList{u"E:ok"_qs, u"E:a|b"_qs, u"^E:it's"_qs} << 1 << 1 << QStringList{kBar};
    // A spin box holds an inner line edit: it is not a control of the window.
    QTest::newRow("inner line edit of a spin box is not a control")
        << QStringList{u"S:5"_qs, u"E:a|b"_qs} << 1 << 1 << QStringList{kBar};
}

void TestFoundationCore::checkForm()
{
    QFETCH(QStringList, controls);
    QFETCH(int, result);
    QFETCH(int, index);
    QFETCH(QStringList, messages);

    // The window owns the controls made below as their Qt parent and deletes them when the test
    // ends.
    QWidget window;
    QList<QWidget *> made;
    // The entry is taken by value because a leading "^" is cut off. After that, character 0 is the
    // kind, character 1 the colon, and the text starts at 2.
    for (QString entry : controls) {
        const bool raise = entry.startsWith(u'^');
        if (raise)
            entry.remove(0, 1);
        const QString text = entry.mid(2);
        switch (entry.at(0).unicode()) {
        case u'S': {
            auto *spin = new QSpinBox(&window);
            spin->setValue(text.toInt());
            // Puts an apostrophe where only a walk of the children would meet it. Such a walk
            // would report the apostrophe, but the row expects the bar in the text box at index 1.
            spin->findChild<QLineEdit *>()->setText(u"a'b"_qs); // would be found by a walk of Qt's children
            made << spin;
            break;
        }
        case u'E':
            made << new QLineEdit(text, &window);
            break;
        case u'L':
            made << new QLabel(text, &window);
            break;
        case u'B':
            made << new QPushButton(text, &window);
            break;
        default: {
            auto *combo = new QComboBox(&window);
            combo->setEditable(true);
            combo->setEditText(text);
            made << combo;
        }
        }
        // Registration follows creation, and this is the order that controlList() and the reported
        // index keep.
        addControl(&window, made.last());
        // lower() changes the order of Qt's children but not the registered list. If CHK_FORM()
        // followed Qt's order, it would meet "it's" before "a|b" and report the apostrophe instead
        // of the bar.
        if (raise)
            made.last()->lower(); // first in Qt's child order
    }

    // Starts at -1, the value expected afterwards when all the texts are acceptable.
    int found = -1;
    QCOMPARE(CHK_FORM(&window, found), result);
    QCOMPARE(m_box->dialogs.texts(), messages);
    if (index < 0) {
        QCOMPARE(found, -1);
    } else {
        // The index names the offending control in the window's control list.
        QCOMPARE(found, index);
        QCOMPARE(controlList(&window).value(found), made.at(index));
    }
}

// The Japanese rows separate characters from bytes: "目がさめる" has 5 characters but counts 10 bytes
// by the rule of STR_LEN(). The selection has to cover exactly the characters.
void TestFoundationCore::selectAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << u""_qs;
    QTest::newRow("digits") << u"60000"_qs;
    QTest::newRow("full-width, more bytes than characters") << u"目がさめる"_qs;
    QTest::newRow("half-width katakana") << u"ｽｲﾐﾝﾔｸ"_qs;
}

void TestFoundationCore::selectAll()
{
    QFETCH(QString, text);
    QLineEdit box(text);
    // Moves the cursor off the start, so that a selection made from the cursor onwards would miss
    // the first character.
    box.setCursorPosition(1);
    SEL_ALL(&box);
    QCOMPARE(box.selectedText(), text);
    // QLineEdit reports -1 as the start when nothing is selected, which is the case for an empty
    // text.
    QCOMPARE(box.selectionStart(), text.isEmpty() ? -1 : 0);
}

// The counts are those of Shift-JIS: ASCII and half-width katakana take one byte, with a sound
// mark as a character of its own, and the other characters here take two. In the mixed row
// "U_θ.WAV" is 8, the blank 1, the katakana 6, the blank 1 and the kanji 2, together 18.
void TestFoundationCore::strLen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<long long>("bytes");
    QTest::newRow("empty") << u""_qs << 0LL;
    QTest::newRow("ASCII") << u"Velquin_100"_qs << 11LL;
    QTest::newRow("half-width katakana") << u"ｷｮｳｿｳｻﾞｲ"_qs << 8LL;
    QTest::newRow("half-width punctuation and sound marks") << u"｡｢ｰﾞﾟ"_qs << 5LL;
    QTest::newRow("hiragana") << u"ねむい"_qs << 6LL;
    QTest::newRow("kanji and katakana") << u"睡眠薬ポケ"_qs << 10LL;
    QTest::newRow("full-width letters") << u"ＭＳ"_qs << 4LL;
    QTest::newRow("Greek") << u"θ"_qs << 2LL;
    QTest::newRow("mixed") << u"U_θ.WAV ﾍﾞﾙｸｲﾝ 頭"_qs << 18LL;
}

void TestFoundationCore::strLen()
{
    QFETCH(QString, text);
    QFETCH(long long, bytes);
    QCOMPARE(STR_LEN(text), bytes);
}

// Column a is the length for LEFT and RIGHT, and the 1-based start for MID, where b is the length;
// LEFT and RIGHT ignore b. So MID of "0701" from 3 for 2 gives "01". Lengths beyond the text give
// what there is, and a start after the end gives an empty text.
void TestFoundationCore::strLeftRightMid_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<QString>("result");
    QTest::newRow("RIGHT pads a step to four digits")
        << u"RIGHT"_qs << u"000012"_qs << 4 << 0 << u"0012"_qs;
    QTest::newRow("RIGHT drops digits above 9999")
        << u"RIGHT"_qs << u"000012345"_qs << 4 << 0 << u"2345"_qs;
    QTest::newRow("RIGHT two-digit minor version")
        << u"RIGHT"_qs << u"006"_qs << 2 << 0 << u"06"_qs;
    QTest::newRow("RIGHT longer than the text") << u"RIGHT"_qs << u"ab"_qs << 5 << 0 << u"ab"_qs;
    QTest::newRow("RIGHT zero") << u"RIGHT"_qs << u"ab"_qs << 0 << 0 << u""_qs;
    QTest::newRow("LEFT hours of HHMM") << u"LEFT"_qs << u"2300"_qs << 2 << 0 << u"23"_qs;
    QTest::newRow("LEFT longer than the text") << u"LEFT"_qs << u"ab"_qs << 9 << 0 << u"ab"_qs;
    QTest::newRow("LEFT zero") << u"LEFT"_qs << u"ab"_qs << 0 << 0 << u""_qs;
    QTest::newRow("MID minutes of HHMM") << u"MID"_qs << u"0701"_qs << 3 << 2 << u"01"_qs;
    QTest::newRow("MID from the first") << u"MID"_qs << u"abcdef"_qs << 1 << 3 << u"abc"_qs;
    QTest::newRow("MID rest of the text") << u"MID"_qs << u"abcdef"_qs << 4 << 10 << u"def"_qs;
    QTest::newRow("MID after the end") << u"MID"_qs << u"abc"_qs << 4 << 1 << u""_qs;
    QTest::newRow("MID zero length") << u"MID"_qs << u"abc"_qs << 2 << 0 << u""_qs;
}

void TestFoundationCore::strLeftRightMid()
{
    QFETCH(QString, function);
    QFETCH(QString, text);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(QString, result);
    if (function == u"RIGHT")
        QCOMPARE(STR_RIGHT(text, a), result);
    else if (function == u"LEFT")
        QCOMPARE(STR_LEFT(text, a), result);
    else
        QCOMPARE(STR_MID(text, a, b), result);
}

// A timer runs only while it is enabled and its interval is above 0, whichever of the two is set
// last. Where it is still running at the end, "until" lies between two due times, so no row
// depends on whether a tick due at that very instant still fires.
void TestFoundationCore::timer_data()
{
    QTest::addColumn<TimerSteps>("steps");
    QTest::addColumn<int>("until");
    QTest::addColumn<QList<double>>("ticks");
    using Steps = TimerSteps;

    QTest::newRow("Interval 0 never fires")
        << Steps{{0, u"E1"_qs}, {0, u"I0"_qs}} << 60000 << QList<double>{};
    QTest::newRow("periodic") << Steps{{0, u"I100"_qs}, {0, u"E1"_qs}} << 450
                              << QList<double>{100, 200, 300, 400};
    QTest::newRow("Interval alone does not start it")
        << Steps{{0, u"I100"_qs}} << 1000 << QList<double>{};
    // Setting the same value again restarts the count: the tick due at 1000 is dropped, and the
    // next ones come at 600 + 1000 = 1600 and at 2600.
    QTest::newRow("setting Interval re-arms")
        << Steps{{0, u"I1000"_qs}, {0, u"E1"_qs}, {600, u"I1000"_qs}} << 3000
        << QList<double>{1600, 2600};
    QTest::newRow("Interval from 0 starts it")
        << Steps{{0, u"E1"_qs}, {300, u"I200"_qs}} << 1000 << QList<double>{500, 700, 900};
    QTest::newRow("Interval 0 stops it")
        << Steps{{0, u"I100"_qs}, {0, u"E1"_qs}, {150, u"I0"_qs}} << 1000 << QList<double>{100};
    QTest::newRow("disabling stops it") << Steps{{0, u"I100"_qs}, {0, u"E1"_qs}, {250, u"E0"_qs}}
                                        << 1000 << QList<double>{100, 200};
    // The 50 ms already waited at 250 are forgotten: counting starts again at 420, so the ticks
    // come at 520 and 620.
    QTest::newRow("re-enabling counts afresh")
        << Steps{{0, u"I100"_qs}, {0, u"E1"_qs}, {250, u"E0"_qs}, {420, u"E1"_qs}} << 700
        << QList<double>{100, 200, 520, 620};
    // Setting Enabled to the value it already has must not re-arm: the first tick stays at 100 and
    // does not move to 150.
    QTest::newRow("enabling twice changes nothing")
        << Steps{{0, u"I100"_qs}, {0, u"E1"_qs}, {50, u"E1"_qs}} << 250 << QList<double>{100, 200};
}

void TestFoundationCore::timer()
{
    QFETCH(TimerSteps, steps);
    QFETCH(int, until);
    QFETCH(QList<double>, ticks);

    SimRuntime &sim = *m_box->sim;
    QList<double> seen;
    VbTimer timer([&] { seen << sim.now(); });
    for (const auto &[at, what] : steps) {
        // Step times are absolute while advance() takes a distance, so the steps must be listed in
        // time order. Ticks due on the way are recorded before the step is applied.
        sim.advance(at - sim.simTime());
        if (what.startsWith(u'E'))
            timer.setEnabled(what == u"E1");
        else
            timer.setInterval(what.mid(1).toLongLong());
    }
    sim.advance(until - sim.simTime());
    QCOMPARE(seen, ticks);
}

void TestFoundationCore::timerStoppedByItsOwnTick()
{
    // The display's looping handlers disable their own timer first thing.
    SimRuntime &sim = *m_box->sim;
    int count = 0;
    VbTimer timer;
    timer.setOnTick([&] {
        // Disabling from inside the handler must hold after it returns: the tick at 3000 is the
        // last, although simulated time runs on to 10000.
        if (++count == 3) timer.setEnabled(false);
    });
    timer.setInterval(1000);
    timer.setEnabled(true);
    sim.advance(10000);
    QCOMPARE(count, 3);
    QVERIFY(!timer.armed());
}

void TestFoundationCore::timerKeepsItsPeriodOverLongRuns()
{
    // Ticks fall on whole multiples of the interval, also when every handler
    // re-arms its own timer, as the item cycle does.
    SimRuntime &sim = *m_box->sim;
    QList<double> plain, rearmed;
    VbTimer a([&] { plain << sim.now(); });
    VbTimer b;
    b.setOnTick([&] {
        rearmed << sim.now();
        // Re-arming inside the handler counts from the tick itself, so the next one is due exactly
        // 37 ms later. Any delay added per tick would build up over the hour and show in the
        // comparisons below.
        b.setInterval(37);
    });
    a.setInterval(33);
    b.setInterval(37);
    a.setEnabled(true);
    b.setEnabled(true);
    sim.advance(3600 * 1000.0);
    // Integer division gives the number of whole periods in the hour: 3600000 / 33 = 109090, with
    // the last tick at 3599970, and 3600000 / 37 = 97297, with the last at 3599989.
    QCOMPARE(int(plain.size()), 3600 * 1000 / 33);
    QCOMPARE(int(rearmed.size()), 3600 * 1000 / 37);
    for (int i = 0; i < plain.size(); ++i)
        QCOMPARE(plain[i], 33.0 * (i + 1));
    for (int i = 0; i < rearmed.size(); ++i)
        QCOMPARE(rearmed[i], 37.0 * (i + 1));
}

void TestFoundationCore::contextComesBackAsAWhole()
{
    // A context installed for a while takes every part's place, and at its end the
    // sandbox's comes back whole: boxes, time, the end, the resolution.
    const double sandboxPerPixel = Twips::perPixel();
    {
        ScriptedDialogs inner;
        SimRuntime innerTime;
        // Sets the inner clock apart from the sandbox's, so that the comparison of now() can tell
        // which runtime is in use.
        innerTime.advance(5000);
        int innerEnds = 0;
        AppContext context;
        context.runtime = &innerTime;
        context.dialogs = &inner;
        context.endProgram = [&](int) { ++innerEnds; };
        // A logical inch is 1440 twips, so 144 dpi gives 1440 / 144 = 10 twips per pixel against
        // the sandbox's 15.
        context.logicalDpi = 144;
        // The context holds plain pointers to inner and innerTime. Both are declared earlier, so
        // they outlive this scope, whose destructor puts the sandbox's context back.
        ScopedAppContext scope(std::move(context));
        MsgBox(QStringLiteral("inner"));
        endProgram(1);
        QCOMPARE(inner.texts(), QStringList{QStringLiteral("inner")});
        QCOMPARE(innerEnds, 1);
        QCOMPARE(runtime().now(), innerTime.now());
        QCOMPARE(Twips::perPixel(), 10.0);
    }
    // The block above has already ended the program once. That state is cleared so that the next
    // endProgram() is carried out and reaches the sandbox's counter.
    resetProgramEnded();
    MsgBox(QStringLiteral("outer"));
    endProgram(1);
    QCOMPARE(m_box->dialogs.texts(), QStringList{QStringLiteral("outer")});
    // One, not two: the end called inside the block went to innerEnds alone.
    QCOMPARE(m_box->endCount, 1);
    QCOMPARE(&runtime(), static_cast<Runtime *>(m_box->sim.get()));
    QCOMPARE(Twips::perPixel(), sandboxPerPixel);
    QCOMPARE(sandboxPerPixel, 15.0);
}

// Each failing row names the one system call that is refused and the errno it leaves; both must
// appear in the message.
void TestFoundationCore::realClockThatFailsEndsTheProgram_data()
{
    QTest::addColumn<QString>("refused"); // the call the system refuses; empty: none
    QTest::addColumn<int>("error");
    QTest::newRow("the system's clock") << QString() << 0;
    QTest::newRow("no clock to be had") << QStringLiteral("timerfd_create") << EMFILE;
    QTest::newRow("a deadline refused") << QStringLiteral("timerfd_settime") << EINVAL;
}

void TestFoundationCore::realClockThatFailsEndsTheProgram()
{
    // Without a working clock nothing would ever play: the user is told once, and
    // the program ends with a status that says it failed.
    QFETCH(QString, refused);
    QFETCH(int, error);
    // The replacement functions below capture nothing, so the error number has to be a static for
    // them to reach it. It is assigned separately because a static's initializer runs only for the
    // first row.
    static int s_error;
    s_error = error;
    // Starts from the system's own calls and replaces only the refused one, so a refused settime
    // still follows a successful create.
    RealRuntime::SystemClock calls = RealRuntime::systemClock();
    if (refused == QStringLiteral("timerfd_create"))
        calls.create = [](int, int) {
            errno = s_error;
            return -1;
        };
    if (refused == QStringLiteral("timerfd_settime"))
        calls.settime = [](int, int, const itimerspec *, itimerspec *) {
            errno = s_error;
            return -1;
        };
    RealRuntime rt(calls);
    // Only the runtime is changed. Boxes and program end still go to the sandbox, which records
    // them, so the test can go on after the end. rt is declared first and so outlives the context
    // that points to it.
    ScopedAppContext real(test::changedContext([&](AppContext &c) { c.runtime = &rt; }));
    int ticks = 0;
    {
        VbTimer a([&] { ++ticks; }, &rt);
        // The second timer has no handler. It is there so that two timers meet the failing clock,
        // while one box and one end are expected.
        VbTimer b({}, &rt);
        a.setInterval(5);
        a.setEnabled(true);
        b.setInterval(7);
        b.setEnabled(true);
        if (refused.isEmpty()) {
            // Real time passes here, so the event loop is run until the ticks have come or the
            // wait runs out.
            QTRY_VERIFY(ticks >= 3);
            QCOMPARE(m_box->endCount, 0);
            QVERIFY(m_box->dialogs.shown.isEmpty());
        } else {
            QTRY_COMPARE(m_box->endCount, 1);
            QCOMPARE(m_box->lastExitCode, 1);
            // The box holds a fixed sentence, a line break, the name of the refused call and the
            // system's text for the error. strerror() answers in the local encoding, hence
            // fromLocal8Bit().
            QCOMPARE(
                m_box->dialogs.texts(),
                QStringList{QStringLiteral("ﾀｲﾏｰを設定できないため処理を続行できません\r\n詳細: ") +
                            refused + QStringLiteral(": ") +
                            QString::fromLocal8Bit(std::strerror(error))});
            QCOMPARE(ticks, 0);
        }
    }
}

// Texts that Qt could take for rich text or entities must appear exactly as written, tags and
// ampersands included, in both kinds of box.
void TestFoundationCore::boxesShowTheirCharacters_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<QString>("text");
    const QString markup = QStringLiteral("<b>B</b><font color=red>RED</font>");
    const QString entity = QStringLiteral("&lt;b&gt; &amp;");
    QTest::newRow("message box, markup") << false << markup;
    QTest::newRow("message box, entity") << false << entity;
    QTest::newRow("input box, markup") << true << markup;
    QTest::newRow("input box, entity") << true << entity;
}

void TestFoundationCore::boxesShowTheirCharacters()
{
    QFETCH(bool, input);
    QFETCH(QString, text);
    QtDialogs boxes;
    // Starts as a failure text, so the test also fails if no label carries the text.
    // markupSeenIn() replaces it, and an empty result means that no markup took effect.
    QString seen = QStringLiteral("no box with the text was shown");
    QTimer poll;
    poll.setInterval(10);
    // The box call below blocks in its own event loop, so the box has to be examined from a timer
    // running inside that loop. Polling goes on until a dialog is active.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        for (QLabel *label : box->findChildren<QLabel *>()) {
            if (label->text() == text)
                seen = markupSeenIn(label);
        }
        // Closing the box lets the blocked call return; the answer itself is not of interest here.
        box->reject();
    });
    poll.start();
    if (input)
        boxes.inputBox(text, QStringLiteral("T"), {});
    else
        boxes.messageBox(text, Buttons::Ok, QStringLiteral("T"));
    QVERIFY2(seen.isEmpty(), qPrintable(seen));
}

// The answer is the position in the list of buttons, from 0. Escape gives -1, which matches no
// button, and Return picks the last one, so a hasty key press takes "中止" and not the overwriting
// choice.
void TestFoundationCore::choiceBoxAnswers_data()
{
    QTest::addColumn<QString>("press"); // a button's text, or a key
    QTest::addColumn<int>("answer");
    QTest::newRow("first button") << u"上書き"_qs << 0;
    QTest::newRow("second button") << u"名前を変えて読み込む"_qs << 1;
    QTest::newRow("third button") << u"中止"_qs << 2;
    QTest::newRow("Escape gives no answer") << u"Escape"_qs << -1;
    QTest::newRow("Return takes the last") << u"Return"_qs << 2;
}

void TestFoundationCore::choiceBoxAnswers()
{
    QFETCH(QString, press);
    QFETCH(int, answer);
    const QStringList answers{u"上書き"_qs, u"名前を変えて読み込む"_qs, u"中止"_qs};
    QStringList seen; // the buttons the user sees, left to right
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // A box may be the active modal widget before it is on screen. The positions read below
        // count only once it is visible, so the timer tries again.
        if (!box || !box->isVisible()) return;
        poll.stop();
        QList<QAbstractButton *> shown;
        // findChildren() also returns hidden buttons, which the user does not see, so they are
        // left out.
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
            if (b->isVisible()) shown << b;
        }
        // findChildren() does not follow the layout on screen. Sorting by global x gives the order
        // from left to right, which must equal the order of the answers passed in.
        std::sort(shown.begin(), shown.end(), [](QAbstractButton *a, QAbstractButton *b) {
            return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
        });
        // The texts are read before the key or click, since that closes the box.
        for (QAbstractButton *b : shown)
            seen << b->text();
        if (press == u"Escape"_qs) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == u"Return"_qs) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            for (QAbstractButton *b : shown) {
                if (b->text() == press) QTest::mouseClick(b, Qt::LeftButton);
            }
        }
    });
    poll.start();
    QtDialogs boxes;
    // Blocks until the timer's handler has answered. The connection holds references to local
    // variables, which is sound because they live until the end of the test.
    QCOMPARE(boxes.choiceBox(u"次の名前はすでにあります"_qs, answers, applicationTitle()), answer);
    QCOMPARE(seen, answers);
}

namespace {
// Replaces the contents but keeps the same file, so in soundsReadAgainWhenChanged() a rewrite
// differs from a replacement.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// setFileTime() needs an open file, and ReadWrite opens it without truncating. Callers set the
// time after writing, because writing moves it to the present.
void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}
} // namespace

// Only a regular file may open. What counts is the target of a link, not the link itself, so a
// link to a pipe is refused like the pipe.
void TestFoundationCore::regularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("named pipe") << "pipe" << false;
    QTest::newRow("link to a named pipe") << "link" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestFoundationCore::regularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    QString path = m_box->path(QStringLiteral("Velquin.BMP"));
    if (kind == QStringLiteral("file"))
        writeFile(path, "BM123");
    else if (kind == QStringLiteral("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QStringLiteral("link")) {
        // The pipe gets a name of its own and the link takes the tested path.
        QCOMPARE(::mkfifo(QFile::encodeName(path + QStringLiteral(".pipe")).constData(), 0600), 0);
        QVERIFY(QFile::link(path + QStringLiteral(".pipe"), path));
    } else if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QStringLiteral("device"))
        path = QStringLiteral("/dev/zero");

    // A pipe without a writer would block the open itself; the answer comes at once.
    FileStamp stamp;
    const auto file = openRegularFile(path, &stamp);
    QCOMPARE(bool(file), opens);
    if (opens) {
        // "BM123" has 5 bytes. The stamp is examined only when the file was opened.
        QCOMPARE(stamp.size, 5LL);
        QCOMPARE(file->readAll(), QByteArray("BM123"));
    }
}

// The second column is the answer to the second check(). Loaded means that the sound already read
// still holds, Reload that it must be read again, and None that the path gives no usable sound.
// The size limit is inclusive: one byte above 64 MiB is refused.
void TestFoundationCore::soundsReadAgainWhenChanged_data()
{
    using Use = SoundFiles::Use;
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("second");
    QTest::newRow("unchanged") << "none" << int(Use::Loaded);
    QTest::newRow("rewritten later, same size") << "newer" << int(Use::Reload);
    QTest::newRow("longer, same time") << "longer" << int(Use::Reload);
    QTest::newRow("replaced by another file") << "replaced" << int(Use::Reload);
    QTest::newRow("exactly 64 MiB") << "64MiB" << int(Use::Reload);
    QTest::newRow("above 64 MiB") << "above64MiB" << int(Use::None);
    QTest::newRow("replaced by a named pipe") << "pipe" << int(Use::None);
    QTest::newRow("removed") << "removed" << int(Use::None);
}

void TestFoundationCore::soundsReadAgainWhenChanged()
{
    QFETCH(QString, change);
    QFETCH(int, second);
    const QString path = m_box->path(QStringLiteral("U.WAV"));
    // A fixed time in the past lets the rows control exactly whether the modification time
    // changes; the time of the writing itself plays no part.
    const QDateTime then = QDateTime::currentDateTime().addSecs(-100);
    writeFile(path, "RIFF1234");
    setModified(path, then);
    SoundFiles files;
    // The first check of a path has nothing to compare with, so it asks for a read.
    QCOMPARE(files.check(path), SoundFiles::Use::Reload);

    if (change == QStringLiteral("newer")) {
        // Again 8 bytes, so only the time, 10 seconds later, shows the change.
        writeFile(path, "RIFF5678");
        setModified(path, then.addSecs(10));
    } else if (change == QStringLiteral("longer")) {
        // Grows from 8 to 12 bytes with the time set back to what it was, so only the size shows
        // the change.
        writeFile(path, "RIFF12345678");
        setModified(path, then);
    } else if (change == QStringLiteral("replaced")) {
        // Size, time and contents all equal those of the first file. Only the identity of the file
        // differs, and this alone must lead to a new read.
        const QString other = m_box->path(QStringLiteral("other.WAV"));
        writeFile(other, "RIFF1234");
        setModified(other, then);
        // The system call is used because QFile::rename() does not overwrite an existing file.
        QCOMPARE(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else if (change == QStringLiteral("64MiB") || change == QStringLiteral("above64MiB")) {
        const qint64 size = SoundFiles::kLargestSound + (change == QStringLiteral("64MiB") ? 0 : 1);
        QVERIFY(QFile::resize(path, size)); // sparse: nothing is written
        setModified(path, then);
    } else if (change == QStringLiteral("pipe")) {
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (change == QStringLiteral("removed")) {
        QVERIFY(QFile::remove(path));
    }
    // Compared as int because the expected value is stored as int in the data table.
    QCOMPARE(int(files.check(path)), second);
    // What was read stays what it was until the file changes again.
    if (second == int(SoundFiles::Use::Reload))
        QCOMPARE(files.check(path), SoundFiles::Use::Loaded);
}

void TestFoundationCore::fontsResolveToIpa_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("ipa");
    QTest::newRow("ＭＳ 明朝") << u"ＭＳ 明朝"_qs << u"IPAMincho"_qs;
    QTest::newRow("ＭＳ ゴシック") << u"ＭＳ ゴシック"_qs << u"IPAGothic"_qs;
    QTest::newRow("ＭＳ Ｐゴシック") << u"ＭＳ Ｐゴシック"_qs << u"IPAPGothic"_qs;
}

// The test needs the IPA fonts on the system and the substitutes installed by initTestCase().
void TestFoundationCore::fontsResolveToIpa()
{
    QFETCH(QString, family);
    QFETCH(QString, ipa);
    const QFont font = screenFont(family, 12);
    // QFontInfo names the font really used, whereas QFont::family() would only repeat the
    // requested name.
    QCOMPARE(QFontInfo(font).family(), ipa);

    // Without the glyphs the texts would show as empty boxes.
    const QFontMetrics metrics(font);
    // Covers half-width katakana, kanji, kana, Greek and full-width letters. A failure prints the
    // code point in hexadecimal.
    for (const char32_t c : u"ﾍﾞﾙｸｲﾝ｡ｰ睡眠薬ねむいポケθＡ"_qs.toUcs4())
        QVERIFY2(metrics.inFontUcs4(c), qPrintable(QString::number(c, 16)));
}

// Without a database the user is asked once. Accepting creates it and starts the program; refusing
// shows a second box and ends it. With a database present no box appears, so the queued answer
// stays unused.
void TestFoundationCore::startUpShowsDisplayWindow_data()
{
    const QString question = u"Velquin.MDBが見つかりません､新規作成しますか?"_qs;
    QTest::addColumn<bool>("existing");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("first start, created") << false << Answer::Ok << true << QStringList{question};
    QTest::newRow("first start, refused")
        << false << Answer::Cancel << false
        << QStringList{question, u"Velquin.MDBがないために処理が続行できないので終了します"_qs};
    QTest::newRow("current database") << true << Answer::Ok << true << QStringList{};
}

void TestFoundationCore::startUpShowsDisplayWindow()
{
    QFETCH(bool, existing);
    QFETCH(Answer, answer);
    QFETCH(bool, started);
    QFETCH(QStringList, boxes);
    // Must come before START_UP(), which otherwise finds no database and asks.
    if (existing) m_box->createDefaultDatabase();
    m_box->copySampleMedia();
    // Values left wrong on purpose: the start-up must set every one of them.
    resetProgramVars();
    G.PICTURE_OFFSET_X = 7;
    G.TEXT_SIZE_MIN = 0;
    G.TEXT_SIZE_MAX = 0;
    G.SUSPEND_FLAG = 1;
    m_box->dialogs.answers << answer;

    QCOMPARE(START_UP(), started);
    // Every box counts: the display's error boxes too, not only the questions.
    QCOMPARE(m_box->dialogs.texts(), boxes);
    // These values are expected in the refused row too, so they are set whether or not the start
    // goes through.
    QCOMPARE(DB_FILE, u"Velquin.MDB"_qs);
    QCOMPARE(T_PARTS, u"Velq12"_qs);
    QCOMPARE(T_SET, u"設定"_qs);
    QCOMPARE(T_SET2, u"設定2"_qs);
    QCOMPARE(T_SCHED, u"ｽｹｼﾞｭｰﾙ"_qs);
    QCOMPARE(T_MES, u"暗示"_qs);
    QCOMPARE(G.PICTURE_OFFSET_X, 0.0);
    QCOMPARE(G.PICTURE_OFFSET_Y, -140.0);
    QCOMPARE(G.TEXT_SIZE_MIN, 10.0);
    QCOMPARE(G.TEXT_SIZE_MAX, 20.0);
    // The name is relative, so it is looked up in the current folder. After a refusal no database
    // may be left behind.
    QCOMPARE(QFile::exists(u"Velquin.MDB"_qs), started);

    int visible = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        visible += w->isVisible() ? 1 : 0;
    if (started) {
        QCOMPARE(G.SUSPEND_FLAG, 0);
        QCOMPARE(m_box->endCount, 0);
        QVERIFY(visible >= 1);
        // The message of the default settings row, at its first step.
        QCOMPARE(G.CUR_MES, u"Velquin"_qs);
        QCOMPARE(G.CUR_PART, u"Velquin_100"_qs);
    } else {
        // The sandbox only counts the end and does not leave the process, so the test can still
        // check that no window was opened.
        QCOMPARE(m_box->endCount, 1);
        QCOMPARE(visible, 0);
    }
}

void TestFoundationCore::standardButtonsInJapanese_data()
{
    QTest::addColumn<bool>("input");
    QTest::newRow("message box") << false;
    QTest::newRow("input box") << true;
}

void TestFoundationCore::standardButtonsInJapanese()
{
    QFETCH(bool, input);
    // The buttons get their Japanese texts from Qt's translation, which has to be installed before
    // the box is built.
    QVERIFY(installQtTranslation());
    QStringList texts;
    // Read the open box's buttons, then leave it through the cancelling one.
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box) return;
        const auto *buttons = box->findChild<QDialogButtonBox *>();
        if (!buttons) return;
        QAbstractButton *cancel = nullptr;
        for (QAbstractButton *b : buttons->buttons()) {
            // Removes the mark that Qt puts before a shortcut letter, which is not part of the
            // visible word.
            texts << b->text().remove(u'&');
            if (buttons->buttonRole(b) == QDialogButtonBox::RejectRole) cancel = b;
        }
        if (cancel) cancel->click();
    });
    QtDialogs boxes;
    // Cancelling the input box gives no value at all, which differs from an empty text; the
    // message box answers Cancel.
    if (input)
        QCOMPARE(boxes.inputBox(u"名前"_qs, applicationTitle(), {}), std::nullopt);
    else
        QCOMPARE(boxes.messageBox(u"よろしいですか?"_qs, Buttons::OkCancel, applicationTitle()),
                 Answer::Cancel);
    // The order of the buttons depends on the desktop style, so the texts are sorted before the
    // comparison.
    texts.sort();
    QCOMPARE(texts, (QStringList{u"OK"_qs, u"キャンセル"_qs}));
}

// Creates a QApplication, which the widgets, dialogs and fonts of these tests need.
QTEST_MAIN(TestFoundationCore)
#include "tst_foundation_core.moc"
