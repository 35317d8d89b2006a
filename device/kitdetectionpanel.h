#pragma once

#include "kitprobe.h"
#include "serialadapters.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace mirelo {

// The port dialog's search for the kit: the button "検出(&D)", the info label that tells what was
// found, and for a kit on a device no COM number stands for, the button that gives it the
// selected COM number, with the check box that also writes that into the settings. The search
// itself is KitProbe's (core); this only shows it.
class KitDetectionPanel : public QWidget
{
    Q_OBJECT
public:
    // `mapping` (the port line's) says which device each COM number stands for; it must
    // outlive the panel.
    explicit KitDetectionPanel(const PortMapping& mapping, QWidget* parent = nullptr);
    ~KitDetectionPanel() override;

    // The dialog's info label, which this panel fills.
    QLabel* infoLabel() const { return m_label; }

    // Where the adapters come from; listSerialAdapters() unless a test gives its own.
    void setAdapterLister(SerialAdapterLister lister);
    const SerialAdapterLister& adapterLister() const { return m_lister; }

    // The COM number the dialog has selected: the one the assign button gives, unless the last
    // search found a kit behind it.
    void setSelectedPort(int n);
    // The COM number the assign button gives: the selected one when it holds no kit the last
    // search found, else the first that holds none; 0 when every one does.
    int offeredPort() const;

    // The width the label wraps its text to, the rest of the dialog's: wider only for a device
    // name that cannot be broken.
    void setTextWidth(int width);

    // Asks every candidate; detectionFinished() follows from the event loop. The caller makes
    // sure first that nothing else uses a port. False while a search runs.
    bool startDetection();
    // Gives the search up: its ports close, and detectionFinished() does not come.
    void cancelDetection();
    bool isDetecting() const { return m_probe.isRunning(); }

    // The assign button: the kit found on a device without a COM number gets the offered COM
    // number for this run, and in the settings' [Ports] section too when "記憶する" is checked.
    void assignFoundKit();

signals:
    // "検出(&D)" was pressed.
    void detectionRequested();
    // The search is over: its label tells the user. `kitPort` is the COM number to select (0 to
    // leave the selection), and `kits` how many were found.
    void detectionFinished(int kits, int kitPort);
    // A COM number was given another device: what the options say about their devices is out of
    // date.
    void mappingChanged();

private:
    void showFindings(const QList<ProbeFinding>& findings);
    void showText(const QString& text);
    void updateAssignButton();

    QPushButton* m_detectButton = nullptr;
    QLabel* m_label = nullptr;
    QWidget* m_assignRow = nullptr;
    QPushButton* m_assignButton = nullptr;
    QCheckBox* m_rememberBox = nullptr;
    const PortMapping& m_mapping;
    KitProbe m_probe;
    SerialAdapterLister m_lister;
    int m_selectedPort = 1;
    // The COM numbers behind which the last search found a kit.
    QList<int> m_kitPorts;
    int m_textWidth = 0;
    // The device of the kit found without a COM number, while it waits to be given one.
    QString m_unnumberedKit;
};

// What a COM option's tool tip and accessible description say of its device: the path, whether
// it is there, and the adapter's description, maker and USB ids when the system knows them.
QString portDeviceText(const PortDevice& port);

} // namespace mirelo
