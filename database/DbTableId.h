// The table ids the manager's factory takes; TableVersions.TableNameID stores them.
#pragma once

enum DbTableId {
  DBT_CATEGORY = 1,
  DBT_STATION = 2,
  DBT_DESCRIPTION = 3,
  DBT_MYFAVOUR = 4,
  DBT_HISTORY = 5,
  DBT_MYFAVOURLINK = 7,
  DBT_SCHEDULETASK = 8,
  DBT_BANNER = 9,
  DBT_PLAYERTYPE = 14,
  DBT_STATIONTYPE = 15,
  DBT_UPDATEDB = 16,
  DBT_TABLEVERSIONS = 17,
};
