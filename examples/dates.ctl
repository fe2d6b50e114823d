; Countdown entries: "template",D/M/Y,file name
"New year in %DREMAIN %DTOKEN",1/1/0,newyear.txt
