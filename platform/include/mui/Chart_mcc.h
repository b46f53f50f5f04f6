// Chart.mcc: this layer's own picture of a price's course. The program sets
// the series (one close per bar, in time order) and the labels (the price
// and time ticks, the high and low, the previous close, the price range the
// plot spans); each view paints them in its own medium and sets nothing.
// Both are copied; a get gives the chart's own copy, valid until the next set.
#pragma once

#include <libraries/mui.h>

#define MUIC_Chart "Chart.mcc"

// One bar: when it began, in the exchange's own time, and its close.
struct ChartBar {
    LONG day;    // days since 1970-01-01 on the exchange's calendar
    LONG minute; // minutes since that day's midnight
    double close;
};

struct ChartSeries {
    LONG count;
    const struct ChartBar *bars;
};

#define CHART_LABEL_SIZE 32
#define CHART_MAX_PRICE_TICKS 8
#define CHART_MAX_TIME_TICKS 16

// A price tick (at: the price) or a time tick (at: the index of its bar).
struct ChartTick {
    double at;
    char text[CHART_LABEL_SIZE];
};

struct ChartLabels {
    double bottom, top; // the prices at the plot's lower and upper edge, bottom < top
    LONG priceTicks;    // used entries of price, lowest first
    struct ChartTick price[CHART_MAX_PRICE_TICKS];
    LONG timeTicks; // used entries of time, in bar order
    struct ChartTick time[CHART_MAX_TIME_TICKS];
    LONG highBar, lowBar; // the bars of the highest and the lowest close; -1: none
    char highText[CHART_LABEL_SIZE], lowText[CHART_LABEL_SIZE];
    BOOL hasPreviousClose; // a dashed line at previousClose
    double previousClose;
    char previousCloseText[CHART_LABEL_SIZE];
    LONG decimals; // of the prices in a bar's text
};

#define MUIA_Chart_Series 0x8042A001UL // isg const struct ChartSeries *, copied; null: no bars
#define MUIA_Chart_Labels 0x8042A002UL // isg const struct ChartLabels *, copied; null: none
#define MUIA_Chart_Empty  0x8042A003UL // isg CONST_STRPTR, copied: what the plot says while it has no bars

// (LONG bar, STRPTR buffer, LONG size) -> LONG length: the bar's date, time and
// close as one line ("12/19/2025 9:35am 78.02"), cut to fit; 0 for no such bar.
#define MUIM_Chart_BarText 0x8043A001UL
