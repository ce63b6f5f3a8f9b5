/*
 * Measures whether a value's text fits a line edit or label in that widget's own font, and checks
 * where fields sit inside their parent. FitIn sends a widget to the edit or the label measure by
 * its class, and both return needed and available width as a FieldFit. ShowsFromItsStart paints
 * the edit so that it scrolls, then compares cursor positions with and without text.
 * FieldsOutOfPlace and ExpectInPlace check the visible direct children of one parent, and
 * CheckTestLocale logs and checks the separators the tests expect.
 */
#include "FieldFit.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

namespace {

// QLineEdit keeps this many pixels free on either side of its text line.
constexpr int EditSideMargin = 2;
// The text cursor stands one pixel wide behind the last character.
constexpr int CursorWidth = 1;

// The x of the cursor rectangle that the edit reports to input methods, in the edit's own
// coordinates; it shifts with the edit's horizontal scroll.
int CursorX(const QLineEdit& edit) {
    return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
}

}  // namespace

QString FieldFit::Describe() const {
    return QStringLiteral("needs %1 px, has %2 px").arg(needed).arg(room);
}

FieldFit FitInEdit(const QLineEdit& edit, const QString& text) {
    // The frame option as the edit builds it for painting.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.contentsRect();
    // The style's contents rectangle depends on the frame width, so a frameless edit gets a line
    // width of zero.
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit.isReadOnly()) option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    const QRect contents = edit.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                               .marginsRemoved(edit.textMargins());
    // Example: a contents rectangle 100 px wide gives room 96; a text with an advance of 90 needs
    // 91 and fits.
    return {edit.fontMetrics().horizontalAdvance(text) + CursorWidth,
            contents.width() - 2 * EditSideMargin};
}

FieldFit FitInLabel(const QLabel& label, const QString& text) {
    int room = label.contentsRect().width() - 2 * label.margin();
    int indent = label.indent();
    // A negative indent leaves the choice to the label; only a framed label then keeps half an 'x'
    // less its margin, e.g. 'x' 7 px wide and margin 0 gives 3 by integer division.
    if (indent < 0 && label.frameWidth() > 0) {
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    }
    // The indent is taken off only for left or right alignment; a centred label keeps its whole
    // room.
    if (indent > 0 && (label.alignment() & (Qt::AlignLeft | Qt::AlignRight))) room -= indent;
    return {label.fontMetrics().horizontalAdvance(text), room};
}

FieldFit FitIn(const QWidget& widget, const QString& text) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return FitInEdit(*edit, text);
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return FitInLabel(*label, text);
    qWarning("%s is neither an edit nor a label", qPrintable(widget.objectName()));
    // Needing 1 px with no room makes Fits() false, so a widget of any other kind fails the check.
    return {1, 0};
}

bool ShowsFromItsStart(QLineEdit& edit) {
    // Blocks the edit's signals so that the setText calls below reach no slot.
    const QSignalBlocker quiet(&edit);
    const QString text = edit.text();
    // An edit scrolls when it is painted, so that the cursor (after setText at the end) shows.
    edit.grab();
    // At position 0 the cursor stands before the first character, so its x shows how far the text
    // is scrolled.
    edit.setCursorPosition(0);
    const int first = CursorX(edit);
    // Where the first character stands when nothing is scrolled: as in the empty edit.
    edit.setText(QString());
    edit.grab();
    const int home = CursorX(edit);
    // Restores the text and paints again, so the edit ends with its text, the cursor at its end
    // and the scroll that gives.
    edit.setText(text);
    edit.grab();
    return first == home;
}

QChar WidestCharacter(const QWidget& widget, const QString& characters) {
    // The string must not be empty; on a tie the earlier character stays, since only a strictly
    // wider one replaces it.
    QChar widest = characters.front();
    for (QChar c : characters) {
        if (widget.fontMetrics().horizontalAdvance(c) >
            widget.fontMetrics().horizontalAdvance(widest))
            widest = c;
    }
    return widest;
}

QStringList FieldsOutOfPlace(const QWidget& parent) {
    // Only labels named like Label8 or StaticText6 are checked as fields; other labels count only
    // as controls a field may cover.
    static const QRegularExpression valueLabel(QStringLiteral("^(Label|StaticText)\\d+$"));
    const auto isField = [](const QWidget* w) {
        return qobject_cast<const QLineEdit*>(w) ||
               (qobject_cast<const QLabel*>(w) && valueLabel.match(w->objectName()).hasMatch());
    };
    QList<const QWidget*> controls;
    for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden children are left out both as fields and as controls they could cover.
        if (!child->isHidden()) controls << child;
    }
    QStringList found;
    for (const QWidget* field : controls) {
        if (!isField(field)) continue;
        // geometry() is in the parent's coordinates, so it is compared with rect(), whose origin
        // is 0,0.
        if (!parent.rect().contains(field->geometry()))
            found << field->objectName() + " sticks out";
        // Two overlapping fields are reported twice, once from each side; a field over a plain
        // control once.
        for (const QWidget* other : controls) {
            if (other != field && field->geometry().intersects(other->geometry()))
                found << field->objectName() + " covers " + other->objectName();
        }
    }
    return found;
}

void ExpectInPlace(const QWidget& parent) {
    const QStringList found = FieldsOutOfPlace(parent);
    QVERIFY2(found.isEmpty(), qPrintable(parent.objectName() + ": " + found.join(", ")));
}

void CheckTestLocale() {
    const QLocale locale = QLocale::system();
    qInfo("LC_ALL=%s: decimal separator '%s', group separator U+%04X",
          qgetenv("LC_ALL").constData(), qPrintable(locale.decimalPoint()),
          unsigned(locale.groupSeparator().front().unicode()));
    // Only runs meant for ru_RU are checked; other locales are logged.
    if (qgetenv("LC_ALL").startsWith("ru_RU")) {
        QCOMPARE(locale.decimalPoint(), QStringLiteral(","));
        QCOMPARE(locale.groupSeparator(), QString(QChar(0x00A0)));
    }
}
