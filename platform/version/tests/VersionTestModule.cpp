// A library that carries a version record with values of its own (see CMakeLists.txt).
extern "C" int QvVersionTestModuleAnswer()
{
    return 42;
}
