/* A library named like SDL2 that has none of its functions. */
int FakeSdlBareMarker(void) { return 0; }
