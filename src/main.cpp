#include "driver/driver.h"

int main(int argc, char** argv) { return vorel::run(argc, argv); }
