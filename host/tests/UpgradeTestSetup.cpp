// A set-up program for the web upgrade's tests: appends "ran" to the file that the environment
// variable QV_UPGRADE_TEST_MARKER names.

#include <cstdio>
#include <cstdlib>

int main()
{
    const char* marker = std::getenv("QV_UPGRADE_TEST_MARKER");
    if (!marker)
        return 1;
    std::FILE* file = std::fopen(marker, "a");
    if (!file)
        return 1;
    std::fputs("ran\n", file);
    return std::fclose(file) == 0 ? 0 : 1;
}
