; dates.ctl: countdown entries, one per line:
;   "template",day/month/year,output file
; The template is filled with counts from 00:00 of the date to the current hour:
;   %DPAST %HPAST %MPAST        days, hours, 31-day months since the date
;   %DREMAIN %HREMAIN %MREMAIN  the same counts until the date
;   %DTOKEN %HTOKEN %MTOKEN     the Russian word for day, hour, month that agrees
;   %QUOTE                      a double quote, which a template cannot hold itself
; A template with a REMAIN macro is refused once its date has passed, and one with a PAST
; macro while its date is still to come, so each entry looks one way only.
;
; Since a date in the past: days and months, each with its word.
"Together for %DPAST %DTOKEN (%MPAST %MTOKEN)",14/2/2015,family.txt
; Hours since a date, with the quote macro around a name.
"Server %QUOTEblue%QUOTE up for %HPAST %HTOKEN",1/3/2024,server.txt
; Until a date to come: days, hours and months remaining.
"Retirement in %DREMAIN %DTOKEN, about %MREMAIN %MTOKEN",1/6/2061,retirement.txt
; Two entries for one file: it receives their lines in this order.
"Unix time is %DPAST %DTOKEN old",1/1/1970,status.txt
"Next leap day in %DREMAIN %DTOKEN",29/2/2096,status.txt
