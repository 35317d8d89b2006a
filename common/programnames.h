#pragma once

namespace mirelo {

// The names the program's settings and data folders go by: organisation and application
// "Mirelo", so that the settings are ~/.config/Mirelo/Mirelo.conf and every QSettings made with
// its default constructor reads them. Each front end sets them on its application object before
// anything reads a setting.
void setProgramNames();

} // namespace mirelo
