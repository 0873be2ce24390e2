// Vestora itself, started as main() starts it, ended right after its first paint.

#include "FirstPaint.h"
#include "Main.h"
#include "Program.h"

int main(int argc, char** argv)
{
    TForm1::constructionProbe = [](TForm1* form) { new FirstPaint(form); };
    return runProgram(argc, argv);
}
