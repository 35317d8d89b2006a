/*
 * Lets the user pick a generator, set its parameters and choose the LEDs and steps to write, and
 * shows the outcome at once. Each generator has a page of its own, built up front, so switching
 * kinds keeps what was entered on the others. A change in a control leads to refresh(), which
 * works the cells out again and updates the notes, the picture and the OK button. result() lays
 * the cells over a copy of the pattern passed in, and choices() gives the settings in the form the
 * constructor takes.
 */
#include "generatordialog.h"

#include "ledmode.h"
#include "utilities.h"
#include "patternplayer.h"
#include "previewwindow.h"
#include "timelinepicture.h"
#include "wholescrollarea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace mirelo {

namespace {

// The generators' table holds source texts, so they are translated when shown; one without a
// translation appears as it stands.
QString generatorText(const char* source)
{
    return QCoreApplication::translate(generatorContext, source);
}

// How long a step of this time lasts for the generator's mode, or for both mode groups.
QString durationText(int mode, int time)
{
    // A negative mode means the length depends on the mode written, so both lengths are given,
    // with modes 0 and 4 standing for their groups.
    if (mode < 0) {
        return GeneratorDialog::tr("＝ %1 秒（モード4・5は %2 秒）")
            .arg(secondsText(PatternPlayer::stepSeconds(0, time)),
                 secondsText(PatternPlayer::stepSeconds(4, time)));
    }
    return GeneratorDialog::tr("＝ %1 秒（モード%2）")
        .arg(secondsText(PatternPlayer::stepSeconds(mode, time)))
        .arg(mode);
}

int freshSeed()
{
    // bounded() leaves out its upper end, so seeds run from 1 to 0x7FFFFFFE and fit an int.
    return static_cast<int>(QRandomGenerator::global()->bounded(1, 0x7FFFFFFF));
}

} // namespace

// The order of the steps matters. Each control gets its starting value before it is connected to
// refresh(), and the list is connected near the end, because refresh() uses the picture, the note
// and the buttons, which are made after the pages. A signal sent earlier would reach widgets that
// do not exist yet.
GeneratorDialog::GeneratorDialog(const PatternBytes& pattern, const GeneratorTarget& steps,
                                 const GeneratorChoices& choices, QWidget* parent)
    : QDialog(parent)
    , m_pattern(pattern)
{
    setObjectName(QStringLiteral("GeneratorDialog"));
    setWindowTitle(tr("パターン生成"));
    const auto& generators = patternGenerators();

    auto* kindLabel = new QLabel(tr("種類(&K)"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("generatorList"));
    m_list->setAccessibleName(tr("種類"));
    kindLabel->setBuddy(m_list);
    for (const PatternGenerator& g : generators) {
        auto* item = new QListWidgetItem(generatorText(g.name), m_list);
        item->setToolTip(generatorText(g.description));
    }
    // As tall as the settings beside it, no taller: the list is short.
    m_list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The Ignored policy sets the list's own size hint aside, so this minimum is what keeps the
    // rows in view: the first row's height for each generator, plus the frame at the top and
    // bottom.
    m_list->setMinimumHeight(m_list->sizeHintForRow(0) * int(generators.size()) +
                             2 * m_list->frameWidth());

    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("generatorDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    // Room for two lines whichever generator is chosen, so that choosing one with a longer
    // description does not make the settings scroll.
    m_description->setMinimumHeight(2 * m_description->fontMetrics().lineSpacing());
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pages = new QStackedWidget(this);
    for (std::size_t g = 0; g < generators.size(); ++g) {
        // The kept values may cover fewer generators than the table has, or none at all. An empty
        // list makes buildPage() use its own starting values.
        const GeneratorValues values = g < choices.values.size() && !choices.values[g].empty()
                                           ? choices.values[g]
                                           : GeneratorValues{};
        // Pages are added in the table's order, so a generator's number is also its page index and
        // its row in the list.
        m_pages->addWidget(buildPage(static_cast<int>(g), values));
    }
    auto* parameters = new QGroupBox(tr("設定"), this);
    auto* parameterLayout = new QVBoxLayout(parameters);
    parameterLayout->addWidget(m_description);
    parameterLayout->addWidget(m_pages, 1);

    // Where it writes: the LEDs two by two and the steps below them, under the kinds, beside
    // the settings (which are the taller), so that the picture has room below.
    auto* where = new QGroupBox(tr("書き込む所"), this);
    auto* whereLayout = new QVBoxLayout(where);
    auto* ledLayout = new QGridLayout;
    whereLayout->addLayout(ledLayout);
    for (int led = 0; led < patternLedCount; ++led) {
        auto* box = new QCheckBox(tr("LED%1").arg(led + 1), where);
        box->setObjectName(QStringLiteral("led%1Box").arg(led + 1));
        box->setChecked(choices.leds[static_cast<std::size_t>(led)]);
        connect(box, &QCheckBox::toggled, this, &GeneratorDialog::refresh);
        m_leds[static_cast<std::size_t>(led)] = box;
        // Two boxes to a row: LED3 has index 2 and goes to row 1, column 0, under LED1.
        ledLayout->addWidget(box, led / 2, led % 2);
    }
    const GeneratorTarget range = steps.normalized();
    auto stepBox = [this, where](const char* name, const QString& accessible, int step) {
        auto* box = new QSpinBox(where);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(accessible);
        box->setRange(1, 64);
        // The boxes count steps from 1 and the target from 0: steps 0 to 63 show as 1 to 64, and
        // target() takes the 1 off again.
        box->setValue(step + 1);
        connect(box, &QSpinBox::valueChanged, this, &GeneratorDialog::refresh);
        return box;
    };
    auto* stepLabel = new QLabel(tr("ステップ(&S)"), where);
    m_firstStep = stepBox("firstStepBox", tr("最初のステップ"), range.firstStep);
    m_lastStep = stepBox("lastStepBox", tr("最後のステップ"), range.lastStep);
    stepLabel->setBuddy(m_firstStep);
    whereLayout->addWidget(stepLabel);
    auto* stepLayout = new QHBoxLayout;
    stepLayout->addWidget(m_firstStep);
    stepLayout->addWidget(new QLabel(tr("～"), where));
    stepLayout->addWidget(m_lastStep);
    stepLayout->addStretch(1);
    whereLayout->addLayout(stepLayout);

    m_picture = new TimelinePicture(this);
    m_picture->setObjectName(QStringLiteral("generatorPicture"));
    m_picture->setAccessibleName(tr("生成結果"));

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("generatorNote"));
    m_note->setTextFormat(Qt::PlainText);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("キャンセル"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Everything but the note and the buttons scrolls where the screen is too small for it
    // (a laptop's at 150 %), so that OK and キャンセル are always in sight.
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("generatorBody"));
    auto* kinds = new QVBoxLayout;
    kinds->addWidget(kindLabel);
    kinds->addWidget(m_list, 1);
    kinds->addWidget(where);
    auto* top = new QHBoxLayout;
    top->addLayout(kinds);
    top->addWidget(parameters, 1);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(top, 1);
    bodyLayout->addWidget(m_picture);
    m_scroll = new WholeScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("generatorScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body grow with the dialog; otherwise it would keep its own size and leave the extra
    // room empty.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(body);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_note);
    layout->addWidget(m_buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current, and there is no page for that.
        if (row >= 0) {
            m_pages->setCurrentIndex(row);
            refresh();
        }
    });
    // A number outside the table goes to the nearest end: with five generators, 9 becomes 4 and -1
    // becomes 0.
    const int first = std::clamp(choices.generator, 0, static_cast<int>(generators.size()) - 1);
    m_list->setCurrentRow(first);
    m_list->setFocus();
    // Fills the notes and the picture even if the row was already current and setCurrentRow() sent
    // no signal.
    refresh();
    // Its whole size at first (not the two thirds of the screen a dialog takes by itself);
    // smaller, and scrolling, only where the screen is smaller.
    resize(sizeHint());
}

// Makes one form row for each parameter and keeps the editors in m_parameters under the
// generator's number, in the table's order. That order must hold, since values are matched to
// parameters by position, both here and in valuesOf().
QWidget* GeneratorDialog::buildPage(int generator, const GeneratorValues& values)
{
    const PatternGenerator& g = patternGenerators()[static_cast<std::size_t>(generator)];
    auto* page = new QWidget(m_pages);
    auto* form = new QFormLayout(page);
    std::vector<Parameter> parameters;
    for (std::size_t i = 0; i < g.parameters.size(); ++i) {
        const GeneratorParameter& p = g.parameters[i];
        int value = p.defaultValue;
        if (i < values.size()) {
            // A kept value outside the parameter's range is moved to the nearest end: 250 in a
            // range of 1 to 100 becomes 100. A parameter with no kept value starts from its
            // default.
            value = std::clamp(values[i], p.minimum, p.maximum);
        } else if (p.kind == GeneratorParameter::Kind::Seed) {
            // A new seed for every first use; the one shown is what makes the pattern again.
            value = freshSeed();
        }
        Parameter parameter = buildParameter(p, value, page);
        auto* label = new QLabel(generatorText(p.label), page);
        label->setBuddy(parameter.editor);
        parameter.editor->setAccessibleName(generatorText(p.label));
        parameter.editor->setObjectName(QStringLiteral("parameter%1_%2").arg(generator).arg(i));
        QWidget* field = parameter.editor;
        // These editors already sit in a row widget. Adding the bare editor to the form would pull
        // it out of that row and leave its neighbour behind.
        if (parameter.duration || p.kind == GeneratorParameter::Kind::Seed) {
            // The editor with what goes beside it (its duration, the seed's button).
            field = parameter.editor->parentWidget();
        }
        form->addRow(label, field);
        parameters.push_back(std::move(parameter));
    }
    if (g.matchedSteps) {
        // How well the dark steps of a wave keep in time with the breaths they stand for, in
        // the page's own room (the tallest page sets the height of all).
        auto* note = new QLabel(page);
        note->setObjectName(QStringLiteral("matchNote%1").arg(generator));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        form->addRow(note);
        // The notes are indexed by generator, so the gaps are filled with null: a first note for
        // generator 3 makes four entries, three of them null. refresh() tests for that.
        m_matchNotes.resize(std::max(m_matchNotes.size(), std::size_t(generator) + 1));
        m_matchNotes[std::size_t(generator)] = note;
    }
    if (m_parameters.size() <= static_cast<std::size_t>(generator)) {
        m_parameters.resize(static_cast<std::size_t>(generator) + 1);
    }
    m_parameters[static_cast<std::size_t>(generator)] = std::move(parameters);
    return page;
}

// Makes the editor for one parameter together with a function that reads it as an int, so
// valuesOf() need not know the kinds. The functions hold bare pointers to widgets owned by the
// page, and so are good only as long as the page exists.
GeneratorDialog::Parameter GeneratorDialog::buildParameter(const GeneratorParameter& p, int value,
                                                           QWidget* page)
{
    Parameter parameter;
    switch (p.kind) {
    case GeneratorParameter::Kind::Time: {
        auto* row = new QWidget(page);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QSpinBox(row);
        box->setRange(p.minimum, p.maximum);
        box->setValue(value);
        auto* duration = new QLabel(row);
        duration->setTextFormat(Qt::PlainText);
        rowLayout->addWidget(box);
        rowLayout->addWidget(duration, 1);
        const int mode = p.durationMode;
        // Captured by copy, because the signal runs this long after the call has returned.
        auto show = [box, duration, mode] {
            duration->setText(durationText(mode, box->value()));
            // A screen reader hears the length with the value.
            box->setAccessibleDescription(duration->text());
        };
        show();
        // The length label is updated here because refresh() does not touch it.
        connect(box, &QSpinBox::valueChanged, this, [this, show] {
            show();
            refresh();
        });
        parameter.editor = box;
        parameter.duration = duration;
        parameter.value = [box] { return box->value(); };
        break;
    }
    case GeneratorParameter::Kind::Steps: {
        auto* box = new QSpinBox(page);
        box->setRange(p.minimum, p.maximum);
        box->setValue(value);
        box->setSuffix(tr(" ステップ"));
        // Qt shows this text in place of the box's minimum, so a parameter with a zeroText needs a
        // minimum of 0. The value read back is still the number.
        if (p.zeroText) {
            box->setSpecialValueText(generatorText(p.zeroText));
        }
        connect(box, &QSpinBox::valueChanged, this, &GeneratorDialog::refresh);
        parameter.editor = box;
        parameter.value = [box] { return box->value(); };
        break;
    }
    case GeneratorParameter::Kind::Choice: {
        auto* list = new QComboBox(page);
        for (const char* choice : p.choices) {
            list->addItem(generatorText(choice));
        }
        // The value is the position in p.choices, not the words, so it does not depend on the
        // language shown.
        list->setCurrentIndex(value);
        connect(list, &QComboBox::currentIndexChanged, this, &GeneratorDialog::refresh);
        parameter.editor = list;
        parameter.value = [list] { return list->currentIndex(); };
        break;
    }
    case GeneratorParameter::Kind::Modes: {
        auto* group = new QWidget(page);
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(0, 0, 0, 0);
        std::vector<QCheckBox*> boxes;
        for (int mode = 0; mode < namedModeCount; ++mode) {
            auto* box = new QCheckBox(ledModeLegendText(mode), group);
            box->setObjectName(QStringLiteral("mode%1Box").arg(mode));
            // Bit n stands for mode n: a value of 5 is 1 + 4 and ticks modes 0 and 2.
            box->setChecked(value & (1 << mode));
            connect(box, &QCheckBox::toggled, this, &GeneratorDialog::refresh);
            // Fills the grid column by column, three to a column: mode 4 goes to row 1, column 1.
            grid->addWidget(box, mode % 3, mode / 3);
            boxes.push_back(box);
        }
        parameter.editor = group;
        // The vector of pointers is copied in, as the local one ends with this case. With no box
        // ticked the mask is 0.
        parameter.value = [boxes] {
            int mask = 0;
            for (std::size_t mode = 0; mode < boxes.size(); ++mode) {
                if (boxes[mode]->isChecked()) {
                    mask |= 1 << mode;
                }
            }
            return mask;
        };
        break;
    }
    case GeneratorParameter::Kind::Seed: {
        auto* row = new QWidget(page);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QSpinBox(row);
        box->setRange(p.minimum, p.maximum);
        box->setValue(value);
        auto* again = new QPushButton(tr("別の種(&N)"), row);
        again->setObjectName(QStringLiteral("newSeedButton"));
        rowLayout->addWidget(box, 1);
        rowLayout->addWidget(again);
        connect(box, &QSpinBox::valueChanged, this, &GeneratorDialog::refresh);
        // The new seed goes through the box, so its valueChanged signal refreshes the dialog just
        // as a typed seed would.
        connect(again, &QPushButton::clicked, box, [box] { box->setValue(freshSeed()); });
        parameter.editor = box;
        parameter.value = [box] { return box->value(); };
        break;
    }
    }
    return parameter;
}

// Gives null for a generator or index that was not built. For a set of modes the widget is the one
// around the check boxes, not a box itself.
QWidget* GeneratorDialog::parameterWidget(int generator, int index) const
{
    if (generator < 0 || index < 0 || std::size_t(generator) >= m_parameters.size() ||
        std::size_t(index) >= m_parameters[std::size_t(generator)].size()) {
        return nullptr;
    }
    return m_parameters[std::size_t(generator)][std::size_t(index)].editor;
}

// Gives the chosen generator's note, or null where that generator has no matched steps to tell of.
QLabel* GeneratorDialog::matchNoteLabel() const
{
    const auto g = static_cast<std::size_t>(std::max(m_list->currentRow(), 0));
    return g < m_matchNotes.size() ? m_matchNotes[g] : nullptr;
}

QLabel* GeneratorDialog::durationLabel(int generator, int index) const
{
    // Does the range check for the indexing below. The label can still be null, as only a time has
    // a length beside it.
    if (!parameterWidget(generator, index)) {
        return nullptr;
    }
    return m_parameters[std::size_t(generator)][std::size_t(index)].duration;
}

// Reads the page's editors in parameter order, whether or not the page is the one shown. The
// number is not checked, so it must belong to a page already built.
GeneratorValues GeneratorDialog::valuesOf(int generator) const
{
    GeneratorValues values;
    for (const Parameter& p : m_parameters[static_cast<std::size_t>(generator)]) {
        values.push_back(p.value());
    }
    return values;
}

GeneratorTarget GeneratorDialog::target() const
{
    GeneratorTarget t;
    t.firstStep = m_firstStep->value() - 1;
    t.lastStep = m_lastStep->value() - 1;
    for (std::size_t led = 0; led < 4; ++led) {
        t.leds[led] = m_leds[led]->isChecked();
    }
    // The two step boxes do not limit each other, so the first may be set past the last; the pair
    // goes through normalized() before it is used.
    return t.normalized();
}

// Takes the values of all the pages, not just the chosen one, so that a dialog opened with them
// has the other generators' settings too. The step range is left out, since the constructor takes
// it separately.
GeneratorChoices GeneratorDialog::choices() const
{
    GeneratorChoices c;
    c.generator = std::max(m_list->currentRow(), 0);
    for (std::size_t g = 0; g < m_parameters.size(); ++g) {
        c.values.push_back(valuesOf(static_cast<int>(g)));
    }
    c.leds = target().leds;
    return c;
}

// Runs the chosen generator on the controls as they stand. One refresh() comes here twice,
// directly and through result(), so a generator must give the same cells for the same values; a
// random one gets its seed as one of them.
GeneratedCells GeneratorDialog::cells() const
{
    const int g = std::max(m_list->currentRow(), 0);
    return patternGenerators()[static_cast<std::size_t>(g)].cells(target(), valuesOf(g));
}

// Starts from m_pattern each time, so trying several settings does not pile up their cells. Places
// the generator gives no cell for keep their bytes, and of two cells for one place the later
// stays.
PatternBytes GeneratorDialog::result() const
{
    PatternBytes pattern = m_pattern;
    for (const GeneratedCell& c : cells()) {
        pattern[static_cast<std::size_t>(patternIndex(c.step, c.led))] =
            patternByte(c.mode, c.time);
    }
    return pattern;
}

// Changes only labels, the picture and the OK button, none of which is connected back to it, so it
// does not set itself off again.
void GeneratorDialog::refresh()
{
    const int g = std::max(m_list->currentRow(), 0);
    m_description->setText(
        generatorText(patternGenerators()[static_cast<std::size_t>(g)].description));

    const PatternGenerator& generator = patternGenerators()[static_cast<std::size_t>(g)];
    const auto matched = generator.matchedSteps ? generator.matchedSteps(valuesOf(g))
                                                : std::optional<PatternGenerator::MatchedSteps>();
    QLabel* matchNote = matchNoteLabel();
    if (matched && matchNote) {
        const double dark = PatternPlayer::stepSeconds(0, matched->darkTime);
        const double lit = PatternPlayer::stepSeconds(matched->litMode, matched->litTime);
        const QString darkText = secondsText(dark);
        const QString litText = secondsText(lit);
        // Compares the lengths as they will be shown, not as doubles. A difference too small to
        // appear in the text counts as equal, so the note does not call two numbers different that
        // read the same.
        matchNote->setText(
            darkText == litText
                ? tr("暗いステップは時間 %1 ＝ %2 秒で、呼吸と同じ長さです。")
                      .arg(matched->darkTime)
                      .arg(darkText)
                : tr("暗いステップは時間 %1 ＝ %2 秒で、呼吸の %3 秒との差は %4 秒です"
                     "（キットの時間で最も近い長さ）。")
                      .arg(matched->darkTime)
                      .arg(darkText, litText, secondsText(std::abs(dark - lit))));
    }
    // The label stays on its page from one refresh to the next, so it is hidden when there is no
    // match; otherwise its old text would remain.
    if (matchNote) {
        matchNote->setVisible(matched.has_value());
    }

    const GeneratorTarget t = target();
    const bool anyLed = std::any_of(t.leds.begin(), t.leds.end(), [](bool on) { return on; });
    const GeneratedCells generated = cells();
    QString note;
    // The LEDs are asked about first: with none chosen, ticking more modes would not help.
    if (!anyLed) {
        note = tr("LEDを1つ以上選んでください。");
    } else if (generated.empty()) {
        note = tr("モードを1つ以上選んでください。");
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    // Follows the cells and not the note, so OK is available exactly when there is something to
    // write.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!generated.empty());

    // Has to come before loopSeconds() is asked below, or the lengths would be those of the
    // pattern shown before.
    m_picture->setPattern(result());
    m_picture->setMarked(t);
    QStringList leds;
    for (int led : t.chosenLeds()) {
        leds << tr("LED%1").arg(led + 1);
    }
    // What the picture shows beyond the cells: how long each LED's loop becomes.
    QStringList loops;
    for (int led = 0; led < TimelineLayout::laneCount; ++led) {
        loops << tr("LED%1 %2").arg(led + 1).arg(
            PreviewWindow::loopText(m_picture->layout().loopSeconds(led)));
    }
    // With no LED chosen the sentence would have an empty list in it, so the note asking for one
    // is used instead.
    m_picture->setAccessibleDescription(
        anyLed ? tr("ステップ %1～%2 の %3 を書き換えます。1周の長さは %4 です。")
                     .arg(t.firstStep + 1)
                     .arg(t.lastStep + 1)
                     .arg(leds.join(tr("、")), loops.join(tr("、")))
               : note);
}

} // namespace mirelo
