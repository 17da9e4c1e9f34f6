/*
 * Passes the command line to RunApp and returns its exit code.
 */
#include "app/App.h"

int main(int argc, char** argv)
{
    return TrussTrainer::RunApp(argc, argv);
}
