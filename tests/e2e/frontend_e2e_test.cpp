#include "tests/e2e/e2e_fixture.hpp"
