// The one definition of the logging library's storage for the whole process.
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
