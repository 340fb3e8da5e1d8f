// Blocks new pick-ups while a moved checker is still flying: a counter that never goes below 0,
// because a flight's completion may be reported twice.
#pragma once

class Freezer {
public:
    void Freeze() { ++count; }
    void Unfreeze()
    {
        if (count > 0) {
            --count;
        }
    }
    bool frozen() const { return count > 0; }
    int Count() const { return count; }

private:
    int count = 0;
};
