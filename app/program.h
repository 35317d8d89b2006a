#pragma once

#include "busygate.h"
#include "language.h"
#include "pattern.h"
#include "gridmodel.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace mirelo {

class SerialLine;
class DeviceCommands;
class EditorCommands;
class KitProtocol;
class InfoCommands;
class LanguageCommands;
class PreviewCommands;
class FileCommands;
class HandOverServer;
class OutsideRequests;
class SingleInstance;
class UnsavedWork;
class AboutBox;
class MainWindow;
class Translations;
class KitBatchWindow;

// Everything one run of the program owns: the shared values, the windows and the command
// handlers. startUp brings them up in their order.
class Program : public QObject
{
    Q_OBJECT
public:
    Program();
    ~Program() override;

    // Runs the start-up steps. Returns the exit status when the program ends during start-up
    // (0 for a second instance that handed its request to the running one, non-zero when the
    // temp folder cannot be made or a file could not be handed over); nothing when the main
    // window is up and the event loop is to run. `fileToOpen`, an absolute name, is opened as
    // Open would once start-up is done, or handed to the instance that runs already. When the
    // name given could not be taken as the system gave it (`nameRepresentable` false), start-up
    // ends at once with the refusal's box and status 1.
    std::optional<int> startUp(const QString& fileToOpen = QString(),
                               bool nameRepresentable = true);

    // The pattern table: what the grid last gave or was last given.
    PatternBytes& patternTable() { return m_patternTable; }
    MainWindow* mainWindow() const { return m_main.get(); }
    AboutBox* aboutBox() const;
    SerialLine* com() const { return m_com.get(); }
    DeviceCommands* deviceCommands() const { return m_device.get(); }
    InfoCommands* infoCommands() const { return m_info.get(); }
    QString tempFolder() const { return m_tempFolder; }
    // The language the run speaks, chosen at start-up from the setting and the system's.
    Language language() const { return m_language; }

    // The window of "すべてのキットに書込み(&K)...", made when first asked for.
    void showKitBatchWindow();

private:
    void endProgram();

    Language m_language = Language::Japanese;
    std::unique_ptr<Translations> m_translations;
    PatternBytes m_patternTable{};
    BusyGate m_gate;
    std::unique_ptr<SingleInstance> m_instance;
    // Listening from the moment the instance is the only one, so that a second start finds it.
    std::unique_ptr<HandOverServer> m_handOver;
    QPointer<AboutBox> m_about;
    // The serial port outlives the window, whose close closes it.
    std::unique_ptr<SerialLine> m_com;
    GridModel m_grid; // outlives the window whose grid view shows it
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<EditorCommands> m_editor;
    std::unique_ptr<InfoCommands> m_info;
    std::unique_ptr<LanguageCommands> m_languageCommands;
    std::unique_ptr<PreviewCommands> m_preview;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<KitProtocol> m_protocol;
    std::unique_ptr<DeviceCommands> m_device;
    std::unique_ptr<UnsavedWork> m_unsaved;
    std::unique_ptr<OutsideRequests> m_outside;
    QString m_tempFolder;
    // Owned by the main window.
    QPointer<KitBatchWindow> m_kitBatch;
};

} // namespace mirelo
