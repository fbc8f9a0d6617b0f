// Placeholder until the program lands; its owner removes this file.
