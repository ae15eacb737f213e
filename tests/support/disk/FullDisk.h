#pragma once

// A full disk for the test process while it lives: no file can grow by another byte, nor a new one take any, the
// database's journal included, so SQLite refuses every write transaction ("database or disk is full") as on a disk
// without a free block; reads go on, and so do writes into room a file holds already (blocks it was given before),
// as on a real disk. The process's writes pass through this fixture's own write functions, which every thread and
// library of the test process calls in place of the C library's. Output to a file is refused meanwhile too: check
// outcomes once the disk is free again, and start no child process while it is full.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool isFull() const { return m_full; }
    // Frees the disk before the end of the scope.
    void free();

private:
    bool m_full = false;
};
