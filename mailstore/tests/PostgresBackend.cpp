// This program runs the store tests on PostgreSQL.
#include "StoreTest.h"

std::vector<qv::test::Backend> storetest::StoreBackends()
{
    return {qv::test::Backend::Postgres};
}
