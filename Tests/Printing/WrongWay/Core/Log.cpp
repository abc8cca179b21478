#include <cstdio>

// The log is the one source that may write to the console: the check must let it.
void print(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}
