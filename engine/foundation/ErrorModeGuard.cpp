/*
 * Stores the mode SetErrorMode returns, then puts it back on destruction.
 */
#include "engine/foundation/ErrorModeGuard.h"

#include "platform/kernel/File.h"

CErrorModeGuard::CErrorModeGuard() : m_PreviousMode(SetErrorMode(SEM_FAILCRITICALERRORS)) {}

CErrorModeGuard::~CErrorModeGuard() { SetErrorMode(m_PreviousMode); }
