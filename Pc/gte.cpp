// The geometry coprocessor's register file; the operations are inline in the header.
#include "Pc/gte.h"

SGteRegisters GteRegisters;
