-- The rows a new installation starts with: the lookup tables, the link targets, the update
-- interval, the table versions and a starter catalogue. The builder adds the stations of the
-- local clips it made.

INSERT INTO PlayerType (PlayerTypeSN, PlayerTypeName) VALUES ('PT1', 'RealPlayer');
INSERT INTO PlayerType (PlayerTypeSN, PlayerTypeName) VALUES ('PT2', 'WMPPlayer');
INSERT INTO PlayerType (PlayerTypeSN, PlayerTypeName) VALUES ('PT3', 'FlashPlayer');
INSERT INTO PlayerType (PlayerTypeSN, PlayerTypeName) VALUES ('PT4', 'QuickTime');
INSERT INTO PlayerType (PlayerTypeSN, PlayerTypeName) VALUES ('PT5', 'HTML Page');

INSERT INTO StationType (StationTypeSN, StationTypeName) VALUES ('ST0', 'General');
INSERT INTO StationType (StationTypeSN, StationTypeName) VALUES ('ST1', 'Online Live TV');
INSERT INTO StationType (StationTypeSN, StationTypeName) VALUES ('ST2', 'Online Recorded TV');
INSERT INTO StationType (StationTypeSN, StationTypeName) VALUES ('ST3', 'Online Video Clips');

-- The ids of the station page's fixed countries and of the genre buttons: a list the page
-- chooses by id shows the stations the editor saves under that name.
INSERT INTO Country (CountryID, CountryName) VALUES (1, 'United States');
INSERT INTO Country (CountryID, CountryName) VALUES (5, 'Australia');
INSERT INTO Country (CountryID, CountryName) VALUES (6, 'Canada');
INSERT INTO Country (CountryID, CountryName) VALUES (7, 'Netherlands');
INSERT INTO Country (CountryID, CountryName) VALUES (9, 'Spain');
INSERT INTO Country (CountryID, CountryName) VALUES (12, 'Germany');
INSERT INTO Country (CountryID, CountryName) VALUES (13, 'France');
INSERT INTO Country (CountryID, CountryName) VALUES (23, 'China');
INSERT INTO Country (CountryID, CountryName) VALUES (24, 'Italy');
INSERT INTO Country (CountryID, CountryName) VALUES (30, 'Japan');
INSERT INTO Country (CountryID, CountryName) VALUES (36, 'United Kingdom');
INSERT INTO Country (CountryID, CountryName) VALUES (86, 'Mexico');
INSERT INTO Country (CountryID, CountryName) VALUES (87, 'Brazil');
INSERT INTO Country (CountryID, CountryName) VALUES (99, 'International');

-- 12 holds the game channels of the Game tab; 3 and 9 to 11 have no button.
INSERT INTO Genre (GenreID, GenreName) VALUES (0, 'General');
INSERT INTO Genre (GenreID, GenreName) VALUES (1, 'News');
INSERT INTO Genre (GenreID, GenreName) VALUES (2, 'Sports');
INSERT INTO Genre (GenreID, GenreName) VALUES (3, 'Music');
INSERT INTO Genre (GenreID, GenreName) VALUES (4, 'Religion');
INSERT INTO Genre (GenreID, GenreName) VALUES (5, 'Entertainment');
INSERT INTO Genre (GenreID, GenreName) VALUES (6, 'Shopping');
INSERT INTO Genre (GenreID, GenreName) VALUES (7, 'Educational');
INSERT INTO Genre (GenreID, GenreName) VALUES (8, 'Politics');
INSERT INTO Genre (GenreID, GenreName) VALUES (9, 'Movies');
INSERT INTO Genre (GenreID, GenreName) VALUES (10, 'Travel');
INSERT INTO Genre (GenreID, GenreName) VALUES (11, 'Adult');
INSERT INTO Genre (GenreID, GenreName) VALUES (12, 'Games');
INSERT INTO Genre (GenreID, GenreName) VALUES (13, 'Classic');
INSERT INTO Genre (GenreID, GenreName) VALUES (14, 'Cartoons');

INSERT INTO Language (LanguageID, LanguageName) VALUES (1, 'English');
INSERT INTO Language (LanguageID, LanguageName) VALUES (2, 'French');
INSERT INTO Language (LanguageID, LanguageName) VALUES (3, 'German');
INSERT INTO Language (LanguageID, LanguageName) VALUES (4, 'Spanish');
INSERT INTO Language (LanguageID, LanguageName) VALUES (5, 'Italian');
INSERT INTO Language (LanguageID, LanguageName) VALUES (6, 'Portuguese');
INSERT INTO Language (LanguageID, LanguageName) VALUES (7, 'Japanese');
INSERT INTO Language (LanguageID, LanguageName) VALUES (8, 'Chinese');
INSERT INTO Language (LanguageID, LanguageName) VALUES (9, 'Other');

INSERT INTO VideoSearchLink (SiteName, SiteURL) VALUES ('YouTube', 'https://www.youtube.com/results?search_query=');
INSERT INTO VideoSearchLink (SiteName, SiteURL) VALUES ('Vimeo', 'https://vimeo.com/search?q=');

-- Link targets: the program's local help pages; the update and report addresses stay empty so
-- the configured servers are used.
INSERT INTO Banner VALUES ('BT000', 0, 'HelpFiles/main.html', 'Home', -1, 0);
INSERT INTO Banner VALUES ('BT001', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT002', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT003', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT004', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT005', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT006', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT007', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT008', 0, 'HelpFiles/main.html', 'Web site', -1, 0);
INSERT INTO Banner VALUES ('BT009', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT010', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT011', 0, '', 'Update connector', -1, 0);
INSERT INTO Banner VALUES ('BT012', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT013', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT014', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT015', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT016', 0, '', 'Station report', -1, 0);
INSERT INTO Banner VALUES ('BT017', 0, 'HelpFiles/main.html', 'Help', -1, 0);
INSERT INTO Banner VALUES ('BT018', 0, 'HelpFiles/mainpage.html', 'Main page', -1, 0);
INSERT INTO Banner VALUES ('BT019', 0, 'HelpFiles/main.html', 'Help', -1, 0);

INSERT INTO UpdateDB (AutoUpdateFreq) VALUES (3600);

INSERT INTO TableVersions VALUES (1, 1, 1, 'Category', '2026-12-01');
INSERT INTO TableVersions VALUES (2, 1, 2, 'Station', '2026-12-01');
INSERT INTO TableVersions VALUES (3, 1, 3, 'Description', '2026-12-01');
INSERT INTO TableVersions VALUES (4, 1, 4, 'MyFavour', '2026-12-01');
INSERT INTO TableVersions VALUES (5, 1, 5, 'History', '2026-12-01');
INSERT INTO TableVersions VALUES (7, 1, 7, 'MyFavourLink', '2026-12-01');
INSERT INTO TableVersions VALUES (8, 1, 8, 'ScheduleTask', '2026-12-01');
INSERT INTO TableVersions VALUES (9, 1, 9, 'Banner', '2026-12-01');
INSERT INTO TableVersions VALUES (14, 1, 14, 'PlayerType', '2026-12-01');
INSERT INTO TableVersions VALUES (15, 1, 15, 'StationType', '2026-12-01');
INSERT INTO TableVersions VALUES (16, 1, 16, 'UpdateDB', '2026-12-01');
INSERT INTO TableVersions VALUES (17, 1, 17, 'TableVersions', '2026-12-01');

INSERT INTO Category VALUES ('CSN0001', 'My Channels', 1, 0);
INSERT INTO MyFavour VALUES (0, 'Favourites');

-- A starter catalogue: public test streams, and a page of the program's own, named relative to
-- the program's folder (the placement points it at the page there).
INSERT INTO Station VALUES ('SSN00000101', 'CSN0000', 14, 'ST3', 'PT2', 1, 99, 'Open Movie Stream (HLS test)',
  'https://test-streams.mux.dev/', 'https://test-streams.mux.dev/x36xhzz/x36xhzz.m3u8', '', '', 2000, 3,
  'Open movie test stream', 0, 0, 'popular', '', 0, 0);
INSERT INTO Station VALUES ('SSN00000102', 'CSN0000', 5, 'ST2', 'PT2', 1, 99, 'Sintel (HLS test)',
  'https://bitdash-a.akamaihd.net/', 'https://bitdash-a.akamaihd.net/content/sintel/hls/playlist.m3u8', '', '',
  2000, 3, 'Open movie test stream', 0, 0, 'popular', '', 0, 0);
INSERT INTO Station VALUES ('SSN00000103', 'CSN0000', 1, 'ST1', 'PT5', 1, 1, 'Test Pattern Page',
  '', 'HelpFiles/testpattern.html', '', '', 500, 3, 'A web page station that plays without a network', 0, 0,
  '', '', 1, 0);

-- The game channels: local clips, named relative to the program's folder as the builder names
-- its clips, so the placement points them at the copies beside the database.
INSERT INTO Station VALUES ('SSN00000201', 'CSN0000', 12, 'ST3', 'PT2', 1, 99, 'Game channel: Fractal Zoom', '',
  'HelpFiles/clips/mandelbrot.mp4', '', '', 500, 1, 'Plays without a network', 0, 0, '', '', 0, 0);
INSERT INTO Station VALUES ('SSN00000202', 'CSN0000', 12, 'ST3', 'PT2', 1, 99, 'Game channel: Studio Bars', '',
  'HelpFiles/clips/smptehdbars.mp4', '', '', 500, 3, 'Plays without a network', 0, 0, '', '', 0, 0);
