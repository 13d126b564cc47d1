#pragma once
// Ping test, port probe, HTTP routine, pattern collection and IP lookups come here.
