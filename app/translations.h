#pragma once

#include "language.h"

#include <memory>
#include <vector>

class QTranslator;

namespace mirelo {

// The translations a run speaks through, installed while the object lives: the program's own
// for a language other than Japanese (built in from i18n/), and Qt's own texts (standard
// buttons, the file dialog) in the same language, from the system's Qt translations where they
// are installed.
class Translations
{
public:
    explicit Translations(Language language);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    Language language() const { return m_language; }

private:
    Language m_language;
    std::vector<std::unique_ptr<QTranslator>> m_installed;
};

} // namespace mirelo
