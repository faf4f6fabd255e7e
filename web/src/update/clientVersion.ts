export const CLIENT_VERSION = '1.4.0';
