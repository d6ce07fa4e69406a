/* A library named like SDL2 whose start-up succeeds but that lacks every other SDL function: a
   loader that stopped looking after the first functions it calls would take it for SDL. */
int SDL_SetHint(const char* name, const char* value) {
  (void)name;
  (void)value;
  return 1;
}
int SDL_InitSubSystem(unsigned flags) {
  (void)flags;
  return 0;
}
