// Placeholder entry point until the framework lands; its owner replaces this file.
int main() { return 0; }
