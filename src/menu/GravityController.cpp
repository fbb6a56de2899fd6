#include "menu/GravityController.h"
