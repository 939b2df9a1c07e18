#include "engine/gxdbase.h"

const char gxDatabase::gxSignature[gxSignatureSize] = {'G', 'X', 'D', 'B', 'A', 'S', 'E', 'E'};
