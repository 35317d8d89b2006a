/*
 * Reads and writes the per-user settings through a QSettings store under fixed keys. On Unix other
 * than macOS, constructing a Settings first checks both files Qt would read and sets aside what
 * must not be opened; the store is made only when each such file could be moved. Getters turn a
 * missing store, a missing key or an unexpected value into a default. Setters pass through
 * prepareWriting(), which sees to the folder and the file before the first write.
 */
#include "settings.h"

#include "platform.h"
#include "setaside.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define MIRELO_SETTINGS_IN_FILES 1
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirelo {

namespace {

const QString openDirKey = QStringLiteral("Settings/OPEN_DIR");
const QString saveDirKey = QStringLiteral("Settings/SAVE_DIR");
const QString recentFilesKey = QStringLiteral("Settings/RECENT_FILES");
const QString languageKey = QStringLiteral("Settings/LANGUAGE");
const QString verifyKey = QStringLiteral("Settings/VERIFY_AFTER_WRITE");
const QString placeKey = QStringLiteral("Settings/MAIN_WINDOW_PLACE");
const QString maximisedKey = QStringLiteral("Settings/MAIN_WINDOW_MAXIMIZED");
const QString portsGroup = QStringLiteral("Ports");
constexpr int highestPortNumber = 255;

// Tests the type instead of converting, because toString() would also turn a number or a one-entry
// list into text.
QString textOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

#ifdef MIRELO_SETTINGS_IN_FILES
// The files Qt reads for the user: the program's own and the organisation's.
QStringList userSettingsFiles()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString organisation = QCoreApplication::organizationName();
    // The order matters: fileName() takes the first entry, the program's own file, as the one to
    // create and write.
    return {folder + u'/' + organisation + u'/' + QCoreApplication::applicationName() +
                QStringLiteral(".conf"),
            folder + u'/' + organisation + QStringLiteral(".conf")};
}

// Looks at `path` without opening it; sets aside what must not be read.
std::optional<SettingsFileProblem> checkFile(const QString& path)
{
    struct stat st = {};
    // stat() follows links, so a link to a regular file of acceptable size passes and stays where
    // it is.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Nothing there (Qt starts an empty one), or nothing Qt could open either.
        return std::nullopt;
    }
    SettingsFileProblem problem;
    if (!S_ISREG(st.st_mode)) {
        problem.kind = SettingsFileProblem::Kind::NotAFile;
    } else if (st.st_size > largestSettingsFileSize) {
        problem.kind = SettingsFileProblem::Kind::TooLarge;
    } else {
        return std::nullopt;
    }
    problem.fileName = path;
    const QFileInfo info(path);
    // "Mirelo.conf" splits into the stem "Mirelo" and the suffix ".conf", so the moved file keeps
    // its extension after the stamp.
    problem.setAsideName = setAsideDamaged(path, info.completeBaseName(),
                                           QLatin1Char('.') + info.suffix());
    return problem;
}

std::optional<SettingsFileProblem> checkUserFiles(bool* usable)
{
    // Both files are checked even after a problem, since Qt would read the second one too. Only
    // the first problem is returned, but a failed move of either makes the settings unusable.
    std::optional<SettingsFileProblem> first;
    bool ok = true;
    for (const QString& path : userSettingsFiles()) {
        if (std::optional<SettingsFileProblem> problem = checkFile(path)) {
            ok = ok && !problem->setAsideName.isEmpty();
            if (!first) {
                first = std::move(problem);
            }
        }
    }
    if (usable) {
        *usable = ok;
    }
    return first;
}
#endif

} // namespace

std::optional<SettingsFileProblem> Settings::checkFiles()
{
#ifdef MIRELO_SETTINGS_IN_FILES
    return checkUserFiles(nullptr);
#else
    return std::nullopt;
#endif
}

QString Settings::fileName()
{
#ifdef MIRELO_SETTINGS_IN_FILES
    return userSettingsFiles().constFirst();
#else
    return QSettings().fileName();
#endif
}

Settings::Settings()
{
    bool usable = true;
#ifdef MIRELO_SETTINGS_IN_FILES
    checkUserFiles(&usable);
#endif
    // The check has to come before this, as QSettings may read its files once constructed. Without
    // a store, value() returns an invalid QVariant and prepareWriting() refuses.
    if (usable) {
        m_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                              QCoreApplication::organizationName(),
                                              QCoreApplication::applicationName());
    }
}

// Defined here because unique_ptr needs the complete QSettings type to delete it; the header only
// declares the class.
Settings::~Settings() = default;

QVariant Settings::value(const QString& key) const
{
    return m_store ? m_store->value(key) : QVariant();
}

bool Settings::prepareWriting()
{
    if (!m_store) {
        return false;
    }
    if (m_prepared) {
        return true;
    }
    // Set before the attempt, so each Settings object goes through the steps below at most once.
    m_prepared = true;
#ifdef MIRELO_SETTINGS_IN_FILES
    // Qt would make the folder and the file readable for everyone; made first, they are the
    // user's alone, and Qt keeps the file's mode when it replaces it.
    const QString path = fileName();
    platform::makePrivateFolder(QFileInfo(path).absolutePath());
    // O_EXCL makes the call fail when anything already has this name, so an existing file keeps
    // its contents and mode; a new one starts empty.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
#endif
    return true;
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    if (prepareWriting()) {
        m_store->setValue(key, value);
    }
}

void Settings::remove(const QString& key)
{
    // A key that isn't there needs no write, so removing it creates neither folder nor file.
    if (m_store && m_store->contains(key) && prepareWriting()) {
        m_store->remove(key);
    }
}

QString Settings::lastOpenedFile() const
{
    return textOf(value(openDirKey));
}

void Settings::setLastOpenedFile(const QString& fileName)
{
    setValue(openDirKey, fileName);
}

QString Settings::lastSavedFile() const
{
    return textOf(value(saveDirKey));
}

void Settings::setLastSavedFile(const QString& fileName)
{
    setValue(saveDirKey, fileName);
}

QStringList Settings::recentFiles() const
{
    const QVariant stored = value(recentFilesKey);
    if (stored.typeId() == QMetaType::QStringList) {
        return stored.toStringList();
    }
    // The INI format does not mark a list of one: a single name written as a list reads back as
    // plain text.
    if (stored.typeId() == QMetaType::QString) {
        return {stored.toString()};
    }
    QStringList names;
    // In a list of mixed types the texts are kept in their stored order.
    if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant& each : stored.toList()) {
            if (each.typeId() == QMetaType::QString) {
                names << each.toString();
            }
        }
    }
    return names;
}

void Settings::setRecentFiles(const QStringList& fileNames)
{
    if (fileNames.isEmpty()) {
        remove(recentFilesKey);
    } else {
        setValue(recentFilesKey, fileNames);
    }
}

QString Settings::languageCode() const
{
    return textOf(value(languageKey));
}

void Settings::setLanguageCode(const QString& code)
{
    if (code.isEmpty()) {
        remove(languageKey);
    } else {
        setValue(languageKey, code);
    }
}

bool Settings::verifiesAfterWrite() const
{
    // A bool reads back from an INI file as the text "true" or "false", while a bool not yet
    // written out converts to the same text. Anything else, such as "1", counts as off.
    return value(verifyKey).toString() == QLatin1String("true");
}

void Settings::setVerifiesAfterWrite(bool verify)
{
    setValue(verifyKey, verify);
}

std::optional<QRect> Settings::mainWindowPlace() const
{
    const QVariant stored = value(placeKey);
    // A missing key fails this test too, so the caller can tell "never stored" from a stored
    // rectangle.
    if (stored.typeId() != QMetaType::QRect) {
        return std::nullopt;
    }
    return stored.toRect();
}

bool Settings::mainWindowMaximised() const
{
    return value(maximisedKey).toString() == QLatin1String("true");
}

void Settings::setMainWindowPlace(const QRect& place, bool maximised)
{
    setValue(placeKey, place);
    setValue(maximisedKey, maximised);
}

QMap<int, QString> Settings::portDevices() const
{
    QMap<int, QString> devices;
    if (!m_store) {
        return devices;
    }
    // Leading zeros are refused, so two keys cannot name the same number: "COM7" matches, "COM07"
    // does not. "COM300" matches here but fails the range test below.
    static const QRegularExpression comKey(QStringLiteral("^COM([1-9][0-9]{0,2})$"));
    m_store->beginGroup(portsGroup);
    for (const QString& key : m_store->childKeys()) {
        const QRegularExpressionMatch match = comKey.match(key);
        const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
        const QString device = textOf(m_store->value(key));
        if (n >= 1 && n <= highestPortNumber && !device.isEmpty()) {
            devices.insert(n, device);
        }
    }
    // Must pair with beginGroup(): with the group left open, later reads and writes through this
    // store would fall under "Ports/".
    m_store->endGroup();
    return devices;
}

bool Settings::rememberPortDevice(int n, const QString& device)
{
    // prepareWriting() stands last, so a bad number or an empty device returns before anything is
    // created on disk.
    if (n < 1 || n > highestPortNumber || device.isEmpty() || !prepareWriting()) {
        return false;
    }
    m_store->setValue(portsGroup + QStringLiteral("/COM%1").arg(n), device);
    // QSettings delays its writes, so status() can only report a failed write after sync() has
    // forced it.
    m_store->sync();
    return m_store->status() == QSettings::NoError;
}

} // namespace mirelo
