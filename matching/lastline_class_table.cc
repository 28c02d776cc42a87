#include "matching/lastline_class.h"

// relation, class, name, name when the city is also a non-postal name
const lastline_class_row lastline_class_table[LASTLINE_CLASS_ROWS] = {
    {lastline_relation::city_without_zip, 10, "(10) City w/o Zip", "(10) City w/o Zip (Non-postal Zips)"},
    {lastline_relation::nonpostal_without_zip, 11, "(11) Non-postal City w/o Zip", nullptr},
    {lastline_relation::zip_without_city, 20, "(20) Zip w/o City", nullptr},
    {lastline_relation::unique_zip_in_city, 23, "(23) Unique Zip in City", "(23) Unique Zip in City (Non-postal Zips)"},
    {lastline_relation::zip_in_city, 21, "(21) Zip in City", "(21) Zip in City (Non-postal Zips)"},
    {lastline_relation::same_finance, 22, "(22) Zip and City differ (Same FNO)", "(22) Zip and City differ (Same FNO, Non-postal Zips)"},
    {lastline_relation::zip_and_city_differ, 23, "(23) Zip and City differ", "(23) Zip and City differ (Non-postal Zips)"},
    {lastline_relation::unique_zip_nonpostal, 26, "(26) Unique Zip with Non-postal City", nullptr},
    {lastline_relation::zip_in_nonpostal_zips, 24, "(24) Zip in Non-postal City's Zip list", nullptr},
    {lastline_relation::zip_city_in_nonpostal, 25, "(25) Zip City in Non-postal City's City list", nullptr},
    {lastline_relation::zip_and_nonpostal_differ, 26, "(26) Zip and Non-postal City differ", nullptr},
};
