// Defines one function that takes nothing and returns 0.
int weldPlaceholder() { return 0; }
