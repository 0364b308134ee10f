/* The floor of a process start: a C program that starts and ends. */
int main(void) { return 0; }
