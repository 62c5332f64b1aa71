#pragma once
// The filter's about box; 0.
int DoAbout();
