// Builds the precompiled headers the test suites share; never run.
int main()
{
    return 0;
}
