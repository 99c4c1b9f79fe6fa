/*
 * Numeric identifiers under which the program's Win32 resources are looked up.
 */
#pragma once

#define IDI_PELMAR 101
