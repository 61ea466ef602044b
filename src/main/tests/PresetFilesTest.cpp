#include "PresetFixture.h"
