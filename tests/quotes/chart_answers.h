// Answers of the live chart endpoint in the form it gives them, for the
// tests: a normal equity, a currency (four decimals), one without
// previousClose, one with null fields, a day of 5-minute bars, weekly bars,
// and the unknown-symbol answer. The
// figures are made up; the shape and the field names are the endpoint's.
#pragma once

namespace chart_answers {

// CSCO on NasdaqGS, last trade 12/19/2025 3:24pm New York time.
inline const char Equity[] = R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"CSCO",
"exchangeName":"NMS","fullExchangeName":"NasdaqGS","instrumentType":"EQUITY","firstTradeDate":635866200,
"regularMarketTime":1766175840,"hasPrePostMarketData":true,"gmtoffset":-18000,"timezone":"EST",
"exchangeTimezoneName":"America/New_York","regularMarketPrice":78.34,"fiftyTwoWeekHigh":80.06,
"fiftyTwoWeekLow":52.11,"regularMarketDayHigh":78.9,"regularMarketDayLow":77.52,"regularMarketVolume":19282311,
"longName":"Cisco Systems, Inc.","shortName":"Cisco Systems, Inc.","chartPreviousClose":77.81,"previousClose":77.81,
"scale":3,"priceHint":2,"currentTradingPeriod":{"pre":{"timezone":"EST","start":1766134800,"end":1766154600,
"gmtoffset":-18000},"regular":{"timezone":"EST","start":1766154600,"end":1766178000,"gmtoffset":-18000},
"post":{"timezone":"EST","start":1766178000,"end":1766192400,"gmtoffset":-18000}},"tradingPeriods":[[{"timezone":
"EST","start":1766154600,"end":1766178000,"gmtoffset":-18000}]],"dataGranularity":"1d","range":"1d",
"validRanges":["1d","5d","1mo","3mo","6mo","1y","2y","5y","10y","ytd","max"]},"timestamp":[1766154600],
"indicators":{"quote":[{"open":[77.95],"high":[78.9],"low":[77.52],"close":[78.34],"volume":[19282311]}],
"adjclose":[{"adjclose":[78.34]}]}}],"error":null}})";

// EUR/USD: four decimals, no longName, a volume of 0.
inline const char Currency[] = R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"EURUSD=X",
"exchangeName":"CCY","fullExchangeName":"CCY","instrumentType":"CURRENCY","regularMarketTime":1766185140,
"gmtoffset":0,"timezone":"GMT","exchangeTimezoneName":"Europe/London","regularMarketPrice":1.1723,
"fiftyTwoWeekHigh":1.1919,"fiftyTwoWeekLow":1.0178,"regularMarketDayHigh":1.17398,"regularMarketDayLow":1.16912,
"regularMarketVolume":0,"shortName":"EUR/USD","chartPreviousClose":1.17085,"previousClose":1.1709,"scale":4,
"priceHint":4,"dataGranularity":"1d","range":"1d"},"timestamp":[1766102400],"indicators":{"quote":[{
"open":[1.17091],"high":[1.17398],"low":[1.16912],"close":[1.1723],"volume":[0]}]}}],"error":null}})";

// BP on the LSE in pence: previousClose missing, so chartPreviousClose stands in.
inline const char NoPreviousClose[] = R"({"chart":{"result":[{"meta":{"currency":"GBp","symbol":"BP.L",
"exchangeName":"LSE","fullExchangeName":"LSE","instrumentType":"EQUITY","regularMarketTime":1766161800,
"gmtoffset":0,"timezone":"GMT","exchangeTimezoneName":"Europe/London","regularMarketPrice":431.15,
"fiftyTwoWeekHigh":470.2,"fiftyTwoWeekLow":340.0,"regularMarketDayHigh":433.0,"regularMarketDayLow":427.05,
"regularMarketVolume":31544918,"longName":"BP p.l.c.","shortName":"BP","chartPreviousClose":428.5,
"priceHint":2,"dataGranularity":"1d","range":"1d"},"timestamp":[1766131200],"indicators":{"quote":[{
"open":[428.9],"high":[433.0],"low":[427.05],"close":[431.15],"volume":[31544918]}]}}],"error":null}})";

// The DAX with null where a figure is not known: names, volume, the day's
// high, the 52-week high, and every open.
inline const char NullFields[] = R"({"chart":{"result":[{"meta":{"currency":"EUR","symbol":"^GDAXI",
"exchangeName":"GER","fullExchangeName":"XETRA","instrumentType":"INDEX","regularMarketTime":1766162100,
"gmtoffset":3600,"timezone":"CET","exchangeTimezoneName":"Europe/Berlin","regularMarketPrice":24288.4,
"fiftyTwoWeekHigh":null,"fiftyTwoWeekLow":18489.91,"regularMarketDayHigh":null,"regularMarketDayLow":24102.1,
"regularMarketVolume":null,"longName":null,"shortName":null,"chartPreviousClose":24199.5,"previousClose":null,
"priceHint":2},"timestamp":[1766131200,1766162100],"indicators":{"quote":[{"open":[null,null],"high":[null,null],
"low":[null,null],"close":[null,24288.4],"volume":[null,null]}]}}],"error":null}})";

// CSCO's day in 5-minute bars: one bar without trades (every figure null),
// one without an open, one without a volume, and the live bar last, stamped
// with the last trade's time.
inline const char IntradayBars[] = R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"CSCO",
"exchangeName":"NMS","fullExchangeName":"NasdaqGS","instrumentType":"EQUITY","regularMarketTime":1766175840,
"gmtoffset":-18000,"timezone":"EST","exchangeTimezoneName":"America/New_York","regularMarketPrice":78.34,
"chartPreviousClose":77.81,"previousClose":77.81,"priceHint":2,"dataGranularity":"5m","range":"1d",
"validRanges":["1d","5d","1mo","3mo","6mo","1y","2y","5y","10y","ytd","max"]},
"timestamp":[1766154600,1766154900,1766155200,1766155500,1766155800,1766175840],
"indicators":{"quote":[{"open":[77.95,null,null,78.02,78.19,78.3],"high":[78.1,78.12,null,78.2,78.25,78.36],
"low":[77.9,78.0,null,78.01,78.1,78.3],"close":[78.05,78.02,null,78.19,78.11,78.34],
"volume":[512000,230100,null,null,150000,0]}]}}],"error":null}})";

// EUR/USD in weekly bars, four decimals, stamped at midnight London time, and
// without adjusted closes.
inline const char WeeklyBars[] = R"({"chart":{"result":[{"meta":{"currency":"USD","symbol":"EURUSD=X",
"exchangeName":"CCY","instrumentType":"CURRENCY","regularMarketTime":1766185140,"gmtoffset":0,"timezone":"GMT",
"regularMarketPrice":1.1723,"chartPreviousClose":1.0412,"priceHint":4,"dataGranularity":"1wk","range":"5y"},
"timestamp":[1763942400,1764547200,1765152000,1765756800],"indicators":{"quote":[{
"open":[1.152,1.16,1.1641,1.1702],"high":[1.165,1.1668,1.1745,1.1769],"low":[1.15,1.1587,1.1622,1.1691],
"close":[1.16,1.1642,1.17015,1.1723],"volume":[0,0,0,0]}]}}],"error":null}})";

inline const char NotFound[] =
    R"({"chart":{"result":null,"error":{"code":"Not Found","description":"No data found, symbol may be delisted"}}})";

} // namespace chart_answers
