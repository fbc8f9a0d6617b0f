/* Identifiers of the framework tests' resources, shared by fw_test.rc and the tests. */
#ifndef TINCTRA_TESTS_FW_TEST_IDS_H
#define TINCTRA_TESTS_FW_TEST_IDS_H

#define IDD_FW_MAIN 102
#define IDD_FW_SECOND 100
#define IDD_FW_NOT_THERE 140

#define IDC_FW_PRESS 1001
#define IDC_FW_EDIT 1002
#define IDC_FW_NOTIFY 1003
#define IDC_FW_MISSING 1099

#endif
