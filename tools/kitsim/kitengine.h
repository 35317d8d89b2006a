#pragma once

// The virtual kit's handling of the line, without the line: bytes from the program go in with
// the time they arrived, the kit's answers come out with the time each is due, and nothing here
// touches a file, a clock or a descriptor. mirelo-kitsim drives it on a pseudo-terminal; the
// fuzz target drives it directly.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kitsim {

constexpr int patternSize = 256;
constexpr int noByte = -1;

// Ways to misbehave, each meant on its own. Byte numbers count from 0.
struct Faults
{
    bool silent = false;
    bool shortFirmware = false;
    bool longFirmware = false;
    bool wrongTerminator = false;
    bool shortRead = false;
    bool longRead = false;
    bool garbage = false;
    int wrongAckAt = noByte;
    int doubleAckAt = noByte;
    int silentAt = noByte;
    int hangupAt = noByte;
    int storeWrongAt = noByte;
};

// One fault as an option: "--" and its name on the command line and in control lines.
struct FaultOption
{
    const char* name;
    bool takesByte;
};
const std::vector<FaultOption>& faultOptions();
// Sets the fault called `name` (without "--"); `argument` is its byte number, if it takes one.
bool setFault(Faults& faults, const std::string& name, const char* argument, std::string& error);
// A control line: fault options separated by spaces ("--wrong-ack 17"); empty for none.
bool parseFaultLine(const std::string& line, Faults& faults, std::string& error);

bool parseCount(const char* text, int& value);

// A rise-and-fall light that runs along the four LEDs, time 10 everywhere.
std::vector<unsigned char> defaultPattern();

struct Settings
{
    std::string firmware = "KITSIM V1.00";
    // Seconds a byte takes on the line, each way (0: none).
    double byteTime = 0;
    // EEPROM write time per pattern byte, before its acknowledgement.
    double writeSeconds = 0;
};

class KitEngine
{
public:
    KitEngine(const Settings& settings, const Faults& faults, std::vector<unsigned char> eeprom);

    // Called with the 256 bytes whenever an unsaved change should be kept: when a write
    // exchange ends, and from saveIfChanged().
    std::function<void(const std::vector<unsigned char>&)> onSave;
    // An exchange's command letter and the seconds from its command byte's arrival to the
    // moment its last reply byte was handed to the line. Only exchanges that sent something.
    std::function<void(char command, double seconds)> onExchangeTimed;
    // A line of description per event, for --verbose.
    std::function<void(const std::string& text)> onNote;

    // Take effect at once; meant to be changed between exchanges.
    void setFaults(const Faults& faults) { m_faults = faults; }
    const Faults& faults() const { return m_faults; }

    // Stale bytes waiting in the line before the program opens it.
    std::string startUpBytes() const;

    // Bytes read from the line at `at`: each is complete a byte time after the previous one.
    void receive(const unsigned char* data, std::size_t size, double at);
    // Does everything due by `t`. Returns when the next thing is due apart from output (see
    // nextOutputDue()), or a negative number when nothing waits. A stalled write's deadline
    // only counts once its acknowledgements are out, so after the line has taken the last of
    // them, ask again.
    double run(double t);

    // Output due by `t`, up to `max` bytes, copied to `out` and still kept; a hang-up ends it.
    std::size_t dueOutput(double t, unsigned char* out, std::size_t max) const;
    // The first `count` of those bytes reached the line at `at`.
    void outputWritten(std::size_t count, double at);
    // When the next output byte (or the hang-up) is due; negative when there is none.
    double nextOutputDue() const { return m_out.empty() ? -1.0 : m_out.front().dueOf(0); }
    // The hang-up is next and due: the kit is gone.
    bool hangupDue(double t) const;
    // run(t) would give up the write under way: a second with nothing received or sent since
    // its last acknowledgement reached the line.
    bool writeStalled(double t) const;

    bool isWriting() const { return m_writing; }
    std::size_t pendingInput() const { return m_inBytes; }
    std::size_t pendingOutput() const { return m_outBytes; }
    const std::vector<unsigned char>& eeprom() const { return m_eeprom; }
    void saveIfChanged();

private:
    // Bytes that follow each other on the line a byte time apart, or the hang-up.
    struct OutRun
    {
        std::string bytes;
        // When the first byte is due.
        double due = 0;
        double byteTime = 0;
        bool hangup = false;
        // The exchange the bytes answer (0 for none, as garbage).
        long exchange = 0;
        // Bytes already sent.
        std::size_t sent = 0;

        std::size_t left() const { return bytes.size() - sent; }
        // When the k-th byte not yet sent is due.
        double dueOf(std::size_t k) const { return due + double(sent + k) * byteTime; }
        double lastDue() const
        {
            return due + double(bytes.empty() ? 0 : bytes.size() - 1) * byteTime;
        }
    };
    // Bytes read off the line together: each is complete a byte time after the one before.
    struct InRun
    {
        std::string bytes;
        // When the first byte is complete.
        double due = 0;
        double byteTime = 0;
        // When they were read off the line.
        double arrived = 0;
        std::size_t taken = 0;

        double nextDue() const { return due + double(taken) * byteTime; }
    };
    struct TimedExchange
    {
        long id = 0;
        char command = 0;
        double started = 0;
        double lastSent = -1;
        std::size_t unsent = 0;
        bool ended = false;
    };

    __attribute__((format(printf, 2, 3))) void note(const char* format, ...);
    void take(unsigned char byte, double arrived, double t);
    void takePatternByte(unsigned char byte, double t);
    void sendReply(const std::string& reply, double t);
    void endWrite();
    void finishReply(double t);
    void queueReply(std::string_view bytes, double t);
    void queueHangup(double t);
    void beginExchange(char command, double arrived);
    void endExchange();
    void reportFinishedExchanges();

    Settings m_settings;
    Faults m_faults;
    std::vector<unsigned char> m_eeprom;
    std::deque<InRun> m_in;
    std::size_t m_inBytes = 0;
    std::deque<OutRun> m_out;
    std::size_t m_outBytes = 0;
    std::deque<double> m_garbageDue;
    std::deque<TimedExchange> m_timed;
    long m_lastExchange = 0;
    double m_rxDone = 0;
    double m_txDone = 0;
    double m_busyUntil = 0;
    double m_lastActivity = 0;
    bool m_writing = false;
    bool m_dirty = false;
    bool m_hangupQueued = false;
    int m_index = 0;
};

} // namespace kitsim
