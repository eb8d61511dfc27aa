#pragma once

// Enters every item class of the program into VEMenuItemRegistry, so that stored
// item dictionaries can name them under "ClassName". Call once at start-up,
// before the application controller restores the strip.
void registerBuiltInItemClasses();
