/* Stand-in for the suite's separate user database. */

CREATE TABLE MODULO (
    IDMODULO       INTEGER NOT NULL PRIMARY KEY,
    NOMEMODULO     VARCHAR(60),
    NOMEEXECUTAVEL VARCHAR(100)
);
COMMIT;
