#pragma once

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace mirelo {

class BusyGate;
class SerialLine;
class KitProtocol;
struct AppState;

// The port dialog, centred over the main window: the user picks COM1 to COM4, OK opens that port
// with the kit's line settings and asks the kit for its firmware text. It is the only place that
// configures and opens the port. One object is one showing: it loads (closing an open port) when it
// is made, and is thrown away when it closes, so every showing starts with "COM1" selected.
//
// failFlag afterwards: 0 after a successful check, 1 after a failed open, a missing kit or
// CANCEL; the close box leaves it as it was.
class PortDialog : public QDialog
{
    Q_OBJECT
public:
    PortDialog(QWidget* owner, SerialLine& com, KitProtocol& protocol, AppState& state,
               BusyGate& gate);
    ~PortDialog() override;

    // Controls, by their names in the layout.
    QLabel* frameLabel = nullptr;
    QGroupBox* portGroup = nullptr;
    QRadioButton* com1Option = nullptr;
    QRadioButton* com2Option = nullptr;
    QRadioButton* com3Option = nullptr;
    QRadioButton* com4Option = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* infoLabel = nullptr;

    // The option button for port n (1 to 4).
    QRadioButton* option(int port) const;

    // OK: the connection check. The dialog closes only when a kit answered.
    void checkSelectedPort();
    // CANCEL: failFlag 1, and the dialog closes; the port keeps its state.
    void cancelCheck();

    // True while OK's check runs (the firmware query waits for the kit).
    bool isChecking() const { return m_checking; }

public slots:
    // The close box and Esc: the dialog closes, failFlag and the port untouched. Refused while
    // the check runs, which must finish first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetForShowing();
    void setControlsEnabled(bool enabled);

    SerialLine& m_com;
    KitProtocol& m_protocol;
    AppState& m_state;
    BusyGate& m_gate;
    std::array<QRadioButton*, 4> m_options{};
    bool m_checking = false;
};

} // namespace mirelo
