-- The channel database: the catalogue, the user's channels, favourite groups, scheduled tasks,
-- link targets, table versions and the lookup tables. Text compares and sorts without regard to
-- case. Long columns hold 32-bit numbers, BOOLEAN columns -1 (true) and 0, DATETIME columns days
-- since 30 December 1899.

CREATE TABLE Category (
  CategorySN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  CategoryName TEXT COLLATE NOCASE,
  IsUserDefined INTEGER,
  IsDeleted INTEGER
);

CREATE TABLE Station (
  StationSN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  CategorySN TEXT COLLATE NOCASE,
  GenreID INTEGER,
  StationTypeSN TEXT COLLATE NOCASE,
  PlayerTypeSN TEXT COLLATE NOCASE,
  LanguageID INTEGER,
  CountryID INTEGER,
  StationName TEXT COLLATE NOCASE,
  WebURL TEXT COLLATE NOCASE,
  StreamURL TEXT COLLATE NOCASE,
  City TEXT COLLATE NOCASE,
  State TEXT COLLATE NOCASE,
  Bandwidth INTEGER,
  QualityRank INTEGER,
  UserComments TEXT COLLATE NOCASE,
  IsUserDefined INTEGER,
  IsDeleted INTEGER,
  DeleteAt TEXT COLLATE NOCASE,
  LongStreamURL TEXT COLLATE NOCASE,
  StatusCode INTEGER,
  RetryCount INTEGER
);
-- The lists by genre, country and language, in the order they are shown.
CREATE INDEX StationByGenre ON Station (GenreID, IsDeleted, QualityRank, StatusCode, StationName);
CREATE INDEX StationByCountry ON Station (CountryID, IsDeleted, QualityRank, StatusCode, StationName);
CREATE INDEX StationByLanguage ON Station (LanguageID, IsDeleted);
CREATE INDEX StationByRank ON Station (QualityRank);

CREATE TABLE Description (
  DescriptionSN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  StationSN TEXT COLLATE NOCASE,
  DescriptionValue TEXT COLLATE NOCASE,
  IsExpired INTEGER
);

CREATE TABLE MyFavour (
  FavourSN INTEGER PRIMARY KEY,
  FavourName TEXT COLLATE NOCASE
);

CREATE TABLE History (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  StationSN TEXT COLLATE NOCASE,
  StartTime DATETIME,
  Status INTEGER,
  PlayerType INTEGER
);

CREATE TABLE MyFavourLink (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  FavourSN INTEGER,
  StationSN TEXT COLLATE NOCASE
);
CREATE INDEX MyFavourLinkByStation ON MyFavourLink (StationSN);

CREATE TABLE ScheduleTask (
  TaskID INTEGER PRIMARY KEY AUTOINCREMENT,
  StationSN TEXT COLLATE NOCASE,
  StationName TEXT COLLATE NOCASE,
  ActionType INTEGER,
  Directory TEXT COLLATE NOCASE,
  FileName TEXT COLLATE NOCASE,
  MaxSize INTEGER,
  MaxTime INTEGER,
  DefinedTime TEXT COLLATE NOCASE
);

-- Link targets, keyed "BT000" to "BT019"; a key may appear more than once.
CREATE TABLE Banner (
  BannerTargetSN TEXT COLLATE NOCASE,
  ZoneID INTEGER,
  BannerURL TEXT COLLATE NOCASE,
  BannerName TEXT COLLATE NOCASE,
  Frequency INTEGER,
  Refresh BOOLEAN
);
CREATE INDEX BannerByTarget ON Banner (BannerTargetSN);

-- One row: seconds between background update checks.
CREATE TABLE UpdateDB (
  AutoUpdateFreq INTEGER
);

-- One row per table id: the local version of that table.
CREATE TABLE TableVersions (
  ID INTEGER PRIMARY KEY,
  VersionID INTEGER,
  TableNameID INTEGER,
  TableName TEXT COLLATE NOCASE,
  UpdatedDate TEXT COLLATE NOCASE
);

CREATE TABLE PlayerType (
  PlayerTypeSN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  PlayerTypeName TEXT COLLATE NOCASE
);

CREATE TABLE StationType (
  StationTypeSN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
  StationTypeName TEXT COLLATE NOCASE
);

CREATE TABLE Country (
  CountryID INTEGER PRIMARY KEY,
  CountryName TEXT COLLATE NOCASE
);

CREATE TABLE Genre (
  GenreID INTEGER PRIMARY KEY,
  GenreName TEXT COLLATE NOCASE
);

CREATE TABLE Language (
  LanguageID INTEGER PRIMARY KEY,
  LanguageName TEXT COLLATE NOCASE
);

CREATE TABLE VideoSearchLink (
  SiteName TEXT COLLATE NOCASE,
  SiteURL TEXT COLLATE NOCASE
);
