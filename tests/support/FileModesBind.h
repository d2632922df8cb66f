#pragma once

// For its lifetime the calling thread is held to file modes even when it runs as root, as
// CI does: the capabilities that let root read and write past a file's mode bits are taken
// out of its effective set and put back at the end of the scope. A test that makes a file
// read-only then sees the same refusal an ordinary user gets, from the real open and the
// real SQLite, with the file still owned by the user running the test, so repairing its
// mode works as it does for that user. Capabilities belong to a thread: code that opens
// files on another thread is not covered.
class FileModesBind
{
public:
    FileModesBind();
    ~FileModesBind();
    FileModesBind(const FileModesBind&) = delete;
    FileModesBind& operator=(const FileModesBind&) = delete;

    // True when file modes bind this thread now: always for an ordinary user, and for root
    // once the override is dropped.
    bool active() const { return m_active; }

private:
    bool m_active = false;
    bool m_dropped = false;
    unsigned m_savedEffective = 0;
};
