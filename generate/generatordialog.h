#pragma once

#include "pattern.h"
#include "patterngenerators.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace mirelo {

class TimelinePicture;
class WholeScrollArea;

// What the dialog remembers between two openings: the generator last chosen, every generator's
// parameter values, and the LEDs.
struct GeneratorChoices
{
    int generator = 0;
    // One list a generator, in the order of patternGenerators(); empty until first chosen.
    std::vector<GeneratorValues> values;
    std::array<bool, 4> leds{true, true, true, true};
};

// "パターン生成": a generator from patternGenerators(), its parameters, the LEDs and steps it
// writes, and a picture of the pattern as it will be. It only shows the choices and computes the
// cells; the caller writes them into the grid when the dialog is accepted.
class GeneratorDialog : public QDialog
{
    Q_OBJECT
public:
    // `pattern` is the grid's pattern as it stands, for the picture; `steps` the steps to write
    // (its LEDs are taken from `choices`).
    GeneratorDialog(const PatternBytes& pattern, const GeneratorTarget& steps,
                    const GeneratorChoices& choices, QWidget* parent = nullptr);

    GeneratorTarget target() const;
    GeneratorChoices choices() const;
    // The cells "OK" writes.
    GeneratedCells cells() const;
    // The pattern with those cells written, as the picture shows it.
    PatternBytes result() const;

    // The controls, for tests and the accessibility tree.
    QListWidget* generatorList() const { return m_list; }
    QSpinBox* firstStepBox() const { return m_firstStep; }
    QSpinBox* lastStepBox() const { return m_lastStep; }
    QCheckBox* ledBox(int led) const { return m_leds[static_cast<std::size_t>(led)]; }
    TimelinePicture* picture() const { return m_picture; }
    QLabel* noteLabel() const { return m_note; }
    // How close a wave's dark steps come to its breaths; hidden for other generators.
    QLabel* matchNoteLabel() const;
    QDialogButtonBox* buttons() const { return m_buttons; }
    // The widget that edits parameter `index` of generator `generator`.
    QWidget* parameterWidget(int generator, int index) const;
    // The text beside a time parameter that tells how long it lasts.
    QLabel* durationLabel(int generator, int index) const;

private:
    struct Parameter
    {
        QWidget* editor = nullptr;
        QLabel* duration = nullptr;
        std::function<int()> value;
    };

    QWidget* buildPage(int generator, const GeneratorValues& values);
    Parameter buildParameter(const GeneratorParameter& p, int value, QWidget* page);
    GeneratorValues valuesOf(int generator) const;
    void refresh();

    PatternBytes m_pattern;
    QListWidget* m_list = nullptr;
    QLabel* m_description = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::vector<std::vector<Parameter>> m_parameters;
    std::array<QCheckBox*, 4> m_leds{};
    QSpinBox* m_firstStep = nullptr;
    QSpinBox* m_lastStep = nullptr;
    TimelinePicture* m_picture = nullptr;
    QLabel* m_note = nullptr;
    // The notes of the generators that match dark steps to lit ones, by generator.
    std::vector<QLabel*> m_matchNotes;
    QDialogButtonBox* m_buttons = nullptr;
    WholeScrollArea* m_scroll = nullptr;
};

} // namespace mirelo
