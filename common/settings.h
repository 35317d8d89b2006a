#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;
class QVariant;

namespace mirelo {

// What was wrong with a settings file when it was looked at, before anything read it.
struct SettingsFileProblem
{
    enum class Kind
    {
        // A folder, a pipe, a socket, a device: opening a pipe would wait for a writer for ever.
        NotAFile,
        // Larger than largestSettingsFileSize: no settings file of this program is.
        TooLarge,
    };
    Kind kind = Kind::NotAFile;
    QString fileName;
    // Where it was moved to; empty when it could not be moved, and then the settings are the
    // defaults for this run and nothing is written.
    QString setAsideName;
};

// Far above any settings file the program writes (a few hundred bytes).
inline constexpr qint64 largestSettingsFileSize = 1024 * 1024;

// The per-user settings: Qt's usual store (native format, user scope, organisation and
// application "Mirelo", so ~/.config/Mirelo/Mirelo.conf), and the one place that knows every key
// and its default. Section "Settings" holds what the program remembers; section "Ports" names
// the device behind a COM number, written only when the user asks a found kit to be remembered.
// Values of another type than the program writes (edited by hand) read as the default.
//
// The file is read like any file from outside: it is looked at before Qt opens it, and one that
// is no regular file or is far too large is set aside under "<name>-damaged-<date>-<time>.conf"
// beside it, so that the program starts with the defaults instead of waiting on a pipe or
// reading a gigabyte. The file and its folder are made for the user alone (0600 in 0700).
// Like QSettings, a Settings is cheap and made where it is used; what it writes is kept when it
// goes.
class Settings
{
public:
    Settings();
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Looks at the settings files now and sets aside whatever stands there that is no settings
    // file. A front end calls it once, first, to say what happened; every Settings looks again
    // quietly.
    static std::optional<SettingsFileProblem> checkFiles();
    // The file the settings are kept in.
    static QString fileName();

    // Settings/OPEN_DIR and Settings/SAVE_DIR: the whole name of the file last opened, and the
    // one last saved with Save As; empty when none.
    QString lastOpenedFile() const;
    void setLastOpenedFile(const QString& fileName);
    QString lastSavedFile() const;
    void setLastSavedFile(const QString& fileName);

    // Settings/RECENT_FILES: the names as stored, newest first (a single name stored as a text
    // counts as a list of one; entries that are no text are left out). Checking them is the
    // list's own business. An empty list removes the key.
    QStringList recentFiles() const;
    void setRecentFiles(const QStringList& fileNames);

    // Settings/LANGUAGE: "ja", "en", or empty for the system's language; empty removes the key.
    QString languageCode() const;
    void setLanguageCode(const QString& code);

    // Settings/VERIFY_AFTER_WRITE: off unless stored as true.
    bool verifiesAfterWrite() const;
    void setVerifiesAfterWrite(bool verify);

    // Settings/MAIN_WINDOW_PLACE and MAIN_WINDOW_MAXIMIZED: where the main window was last
    // closed (its frame's top-left corner and its inner size, when not maximised), if anywhere.
    std::optional<QRect> mainWindowPlace() const;
    bool mainWindowMaximised() const;
    void setMainWindowPlace(const QRect& place, bool maximised);

    // Ports/COMn: the device a COM number stands for on this machine, for every n from 1 to 255
    // that has a non-empty text.
    QMap<int, QString> portDevices() const;
    // Writes Ports/COMn now; the rest of the settings stay as they are. False when it could not
    // be written.
    bool rememberPortDevice(int n, const QString& device);

private:
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Before the first write: the folder and the file made for the user alone.
    bool prepareWriting();

    // None when the store cannot be used this run: defaults are read and nothing is written.
    std::unique_ptr<QSettings> m_store;
    bool m_prepared = false;
};

} // namespace mirelo
